#include "platform/qt/smooth_progress_bar.h"

#include <QPainter>
#include <QTimerEvent>

#include "platform/qt/template_style.h"

namespace orvane {
namespace {

constexpr int kFrameMs = 33;  // about 30 frames a second: smooth to the eye

}  // namespace

SmoothProgressBar::SmoothProgressBar(QWidget* parent) : QProgressBar(parent) {
    ApplyTemplateStyle(*this);  // no synchronous repaint in setValue
    setTextVisible(false);
    // Every pixel is painted here: nothing beneath needs painting when the bar moves.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(this, &QProgressBar::valueChanged, this, [this] { OnValueChanged(); });
}

int SmoothProgressBar::FillWidth() const {
    const int inner = std::max(0, width() - 2);
    const long long span = static_cast<long long>(maximum()) - minimum();
    if (span <= 0) {
        return 0;
    }
    // Rounds down: range 0 to 1000, value 333 and a 202-pixel bar give 333 * 200 / 1000 = 66.
    return static_cast<int>((static_cast<long long>(value()) - minimum()) * inner / span);
}

void SmoothProgressBar::OnValueChanged() {
    if (FillWidth() != m_paintedFill && !m_frame.isActive()) {
        m_frame.start(kFrameMs, this);
    }
}

void SmoothProgressBar::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_frame.timerId()) {
        QProgressBar::timerEvent(event);
        return;
    }
    // QBasicTimer repeats until stopped, and OnValueChanged starts no new frame while it is
    // active.
    m_frame.stop();
    if (FillWidth() != m_paintedFill) {
        update();
    }
}

void SmoothProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect outer = rect();
    painter.setPen(palette().color(QPalette::Dark));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel past the rectangle's size, so it is shrunk to keep the
    // right and bottom edges visible.
    painter.drawRect(outer.adjusted(0, 0, -1, -1));
    const QRect inner = outer.adjusted(1, 1, -1, -1);
    m_paintedFill = FillWidth();
    painter.fillRect(QRect(inner.topLeft(), QSize(m_paintedFill, inner.height())),
                     palette().color(QPalette::Highlight));
    painter.fillRect(QRect(inner.left() + m_paintedFill, inner.top(),
                           inner.width() - m_paintedFill, inner.height()),
                     palette().color(QPalette::Base));
}

}  // namespace orvane
