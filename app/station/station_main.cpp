// orvane-station: the station window for a production line (app/station/station_window.h).
//   orvane-station --plan FILE [--record FILE] [--operator NAME] [--read-first] [--modules N]
//                  [--scan]
// Exit status: 0 when closed, 2 for arguments or a plan the station refused, 128 + n after
// signal n.
#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "app/station/station_window.h"
#include "platform/printable_text.h"
#include "platform/qt/quit_signals.h"
#include "tools/cli/bounded_input.h"
#include "tools/cli/plan_file.h"
#include "tools/cli/port_job.h"

namespace {

constexpr const char* kUsage =
    "usage: orvane-station --plan FILE [--record FILE] [--operator NAME] [--read-first] "
    "[--modules N] [--scan]\n";

int Refuse(const std::string& why) {
    std::cerr << "orvane-station: " << orvane::EscapeControlBytes(why) << "\n" << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << "orvane-station 1.0.0\n";
        return 0;
    }
    std::string plan, record, operatorName, modules;
    bool readFirst = false;
    bool scan = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') return false;
            into = argv[++i];
            return true;
        };
        if (arg == "--plan") {
            if (!value(plan)) return Refuse("--plan names no file");
        } else if (arg == "--record") {
            if (!value(record)) return Refuse("--record names no file");
        } else if (arg == "--operator") {
            if (!value(operatorName)) return Refuse("--operator names no one");
        } else if (arg == "--modules") {
            if (!value(modules)) return Refuse("--modules gives no number");
        } else if (arg == "--read-first") {
            readFirst = true;
        } else if (arg == "--scan") {
            scan = true;
        } else if (arg == "--help") {
            std::cout << kUsage;
            return 0;
        } else {
            return Refuse("not an option: " + arg);
        }
    }
    if (plan.empty()) return Refuse("give the plan: --plan FILE");
    if (plan == "-") return Refuse("the plan must be a file");
    const orvane::cli::BoundedInput input =
        orvane::cli::ReadBoundedInput(plan, orvane::cli::kPlanSizeLimit);
    if (!input.problem.empty()) return Refuse("the plan " + plan + " " + input.problem);
    const orvane::cli::Plan parsed = orvane::cli::ParsePlan(input.text);
    if (!parsed.error.empty()) return Refuse("the plan " + plan + ", " + parsed.error);

    orvane::QuitSignals quitSignals;  // before any thread starts
    QApplication qt(argc, argv);
    orvane::StationSetup setup;
    setup.orvanectl = QDir(QCoreApplication::applicationDirPath()).filePath("orvanectl");
    setup.planPath = QString::fromLocal8Bit(plan.c_str());
    setup.arguments << "--json";
    if (!record.empty()) setup.arguments << "--record" << QString::fromLocal8Bit(record.c_str());
    if (!operatorName.empty()) {
        setup.arguments << "--operator" << QString::fromLocal8Bit(operatorName.c_str());
    }
    setup.arguments << "station" << "--plan" << setup.planPath << "--events";
    if (readFirst) setup.arguments << "--read-first";
    if (scan) setup.arguments << "--scan";
    if (!modules.empty()) setup.arguments << "--modules" << QString::fromLocal8Bit(modules.c_str());
    for (const orvane::cli::PlanEntry& entry : parsed.entries) {
        setup.ports.push_back({orvane::EscapeControlBytes(entry.port),
                               orvane::EscapeControlBytes(entry.label),
                               entry.rate + " / " + orvane::cli::Megahertz(entry.frequency)});
        if (scan) setup.scanPorts << QString::fromLocal8Bit(entry.port.c_str());
    }
    orvane::StationWindow window(std::move(setup));
    quitSignals.Start([&window](int status) { window.Stop(status); });
    window.resize(1024, 700);
    window.show();
    window.Start();
    qt.exec();
    return window.ExitStatus();
}
