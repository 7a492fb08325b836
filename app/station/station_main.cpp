// orvane-station: the station window for a production line (app/station/station_window.h),
// with the command line of app/station/station_front.h.
// Exit status: 0 when closed, 2 for arguments or a plan the station refused, 128 + n after
// signal n.
#include <QApplication>
#include <QDir>

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "app/station/station_front.h"
#include "app/station/station_window.h"
#include "platform/qt/quit_signals.h"

int main(int argc, char** argv) {
    using orvane::station::StationLaunch;
    StationLaunch launch =
        orvane::station::ParseStationLaunch(std::vector<std::string>(argv + 1, argv + argc));
    switch (launch.action) {
        case StationLaunch::Action::kVersion:
            std::cout << orvane::station::kStationVersion << "\n";
            return 0;
        case StationLaunch::Action::kHelp: std::cout << orvane::station::kStationUsage; return 0;
        case StationLaunch::Action::kRefuse:
            std::cerr << "orvane-station: " << launch.problem << "\n"
                      << orvane::station::kStationUsage;
            return orvane::station::kStationRefused;
        case StationLaunch::Action::kRun: break;
    }
    // A station that ended before the window's last word must not end the window with it.
    std::signal(SIGPIPE, SIG_IGN);
    orvane::QuitSignals quitSignals;  // before any thread starts
    QApplication qt(argc, argv);
    orvane::StationSetup setup;
    setup.orvanectl = QDir(QCoreApplication::applicationDirPath()).filePath("orvanectl");
    setup.launch = std::move(launch);
    orvane::StationWindow window(std::move(setup));
    quitSignals.Start([&window](int status) { window.Stop(status); });
    window.resize(1024, 700);
    window.show();
    window.Start();
    qt.exec();
    return window.ExitStatus();
}
