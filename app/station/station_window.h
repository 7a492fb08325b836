// orvane-station's window: a station on every bridge of a plan, one tile per bridge
// (app/station/station_tile_widget.h) and the line's counts, for operators who read it from two
// metres. The station itself is orvanectl's (one process per bridge below it): this window
// starts it as app/station/station_front.h says, draws what it prints and rings on each
// module (one beep for PASS, three for FAIL). The values come only from the plan given at
// start: nothing in the window changes them. With scans (--scan), each tile has a field for
// the next module's label (a barcode scanner types it and Enter).
//
// Stopping (the window closed, STOP pressed, SIGTERM, SIGINT or SIGHUP) stops the station as a
// signal does: a module whose C7 went out is read back and recorded first, and the window goes
// once orvanectl has ended. The window killed or crashed ends orvanectl's input, which stops
// it the same way. F11 toggles full screen, Escape leaves it. User-interface thread.
#pragma once

#include <QProcess>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

#include "app/station/station_front.h"

class QLabel;
class QPushButton;

namespace orvane {

class StationTileWidget;

struct StationSetup {
    QString orvanectl;  // the program to run
    station::StationLaunch launch;
};

class StationWindow final : public QWidget {
public:
    explicit StationWindow(StationSetup setup, QWidget* parent = nullptr);
    ~StationWindow() override;
    StationWindow(const StationWindow&) = delete;
    StationWindow& operator=(const StationWindow&) = delete;

    // Starts the station; false (with why in the status line) when orvanectl did not start.
    bool Start();
    // Stops the station the graceful way; the window closes once it has ended. `status` is
    // the exit status the program ends with (0 for a close, 128 + n for a signal).
    void Stop(int status);

    const line::StationTiles& Tiles() const { return m_feed.Tiles(); }
    // How the program is to end: orvanectl's word on the plan when it refused it (status 2),
    // else what Stop was given.
    int ExitStatus() const { return m_exitStatus; }
    bool StationEnded() const { return m_ended; }
    QString StatusText() const;
    QString TotalsText() const;
    const QPushButton* StopButton() const { return m_stop; }
    const StationTileWidget* TileWidget(size_t index) const { return m_tileWidgets.at(index); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnOutput();
    void OnFinished(int code, QProcess::ExitStatus how);
    void Refresh();
    void Ring(bool passed);

    StationSetup m_setup;
    station::StationFeed m_feed;
    std::vector<StationTileWidget*> m_tileWidgets;
    QLabel* m_totals;
    QLabel* m_status;
    QPushButton* m_stop;
    QProcess m_process;
    QByteArray m_errors;    // orvanectl's standard error
    bool m_stopping = false;
    bool m_ended = false;
    int m_exitStatus = 0;
};

}  // namespace orvane
