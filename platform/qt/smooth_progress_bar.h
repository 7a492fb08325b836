// The template's progress bar (msctls_progress32 with PBS_SMOOTH and WS_BORDER): a one-pixel
// border and a solid bar in the highlight colour, filled from the left to the position.
//
// Setting the value never paints synchronously. The bar is painted from the event loop, at most
// once a frame (about 30 a second) and only when its filled width has changed, so the paced
// waits, which move it up to 1000 times a second, spend their time waiting rather than
// painting. value(), valueChanged and the range behave as QProgressBar's. User-interface
// thread.
#pragma once

#include <QBasicTimer>
#include <QProgressBar>

namespace orvane {

class SmoothProgressBar : public QProgressBar {
public:
    explicit SmoothProgressBar(QWidget* parent);

    // The filled width, in pixels, for the current value.
    int FillWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void OnValueChanged();

    QBasicTimer m_frame;     // running while a paint is due
    int m_paintedFill = -1;  // the filled width on screen; -1 before the first paint
};

}  // namespace orvane
