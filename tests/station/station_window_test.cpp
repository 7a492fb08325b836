// The station window through its real widgets on the offscreen platform, running orvanectl's
// station on simulated modules that an operator plugs in and pulls out: a tile per bridge with
// what its module did and the line's counts; STOP clicked through the window is the station's
// graceful stop; nothing in the window can change the values; F11 goes full screen; a station
// that refuses its record says why in the window.
#include <QAbstractButton>
#include <QPushButton>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/station/station_tile_widget.h"
#include "app/station/station_window.h"
#include "tests/window/window_input.h"
#include "tools/sim/sim_module.h"

using namespace orvane;

namespace {

// Gives a started module that is unplugged at first and plugged in after plugInMs, or null when it
// cannot start; callers check for null. With storesValues false the module ignores writes, so
// programming runs through but the verify finds the old values.
std::unique_ptr<sim::SimModule> Module(bool storesValues, uint32_t plugInMs) {
    sim::SimOptions options;
    options.pace = false;
    options.faults.ignoreWrite = !storesValues;
    options.plugging = {.startUnplugged = true, .schedule = {{plugInMs, true}},
                        .swapAfterMs = 4700, .swapGapMs = 1200};
    auto module = std::make_unique<sim::SimModule>(options);
    if (!module->Start()) return nullptr;
    return module;
}

// A file that cannot be opened reads as "", so a missing record shows up as a count of 0.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The search goes on one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

class StationWindowTest : public QObject {
    Q_OBJECT

private:
    // One folder for all tests of this object. Each test names its own record, so the counts never
    // include another test's entries; plan.csv is simply written again.
    QTemporaryDir m_dir;
    std::string Dir() const { return m_dir.path().toStdString(); }

    // A window on `modules` from a plan that labels them "left", "right", ..., made from
    // orvane-station's command line: --plan, --record and `extra`.
    std::unique_ptr<StationWindow> Window(const std::vector<sim::SimModule*>& modules,
                                          std::vector<std::string> extra,
                                          const std::string& record) {
        // Two labels, so `modules` may hold two entries at most.
        static const char* kLabels[] = {"left", "right"};
        const std::string plan = Dir() + "/plan.csv";
        std::ofstream out(plan);
        out << "port,rate,freq,label\n";
        for (size_t i = 0; i < modules.size(); ++i) {
            out << modules[i]->SlavePath() << ",1200,4200000," << kLabels[i] << "\n";
        }
        // The parser reads the plan from disk just below; without the close the rows could still
        // sit in the stream's buffer.
        out.close();
        std::vector<std::string> args = {"--plan", plan, "--record", record};
        args.insert(args.end(), extra.begin(), extra.end());
        StationSetup setup;
        setup.orvanectl = QStringLiteral(ORVANECTL_PATH);
        setup.launch = station::ParseStationLaunch(args);
        // Null for a refused command line, so the calling test stops at its QVERIFY rather than
        // starting a station without a plan.
        if (setup.launch.action != station::StationLaunch::Action::kRun) return nullptr;
        return std::make_unique<StationWindow>(std::move(setup));
    }

    // The accessible name holds the tile's whole spoken line (port, label, result, counts), so one
    // string checks all of them.
    static QString TileName(const StationWindow& window, int index) {
        return window.TileWidget(static_cast<size_t>(index))->accessibleName();
    }

private slots:
    void eachBridgeItsTileAndTheLinesCounts() {
        // The modules are declared before the window and so outlive it: locals are destroyed in
        // reverse order.
        const auto good = Module(true, 500);
        const auto bad = Module(false, 500);
        QVERIFY(good && bad);
        const std::string record = Dir() + "/tiles.jsonl";
        // --modules 1 lets the station end by itself after one module on each bridge, which is
        // what StationEnded waits for below.
        auto window = Window({good.get(), bad.get()}, {"--modules", "1"}, record);
        QVERIFY(window);
        window->show();
        QVERIFY(window->Start());
        QTRY_VERIFY_WITH_TIMEOUT(window->StationEnded(), 60000);
        const QString left = TileName(*window, 0);
        const QString right = TileName(*window, 1);
        QVERIFY2(left.startsWith(QString::fromStdString(good->SlavePath()) + " left: PASS. #1 "
                                 "1200 / 420.0000 verified - replace the module. 1 passed, 0 failed"),
                 qPrintable(left));
        // The plan asks for 1200 / 420.0000, but this module ignored the write and still holds 512
        // / 457.5750.
        QVERIFY2(right.contains(" right: FAIL. #1 verify failed: module holds 512 / 457.5750"),
                 qPrintable(right));
        QVERIFY2(right.endsWith("0 passed, 1 failed"), qPrintable(right));
        QCOMPARE(window->TotalsText(), QStringLiteral("Line: 1 passed, 1 failed"));
        // One failed module is enough for status 1, although the other one passed.
        QVERIFY2(window->StatusText().contains("ended (status 1)"),
                 qPrintable(window->StatusText()));
        QCOMPARE(Count(ReadAll(record), "\"entry\":\"operation\""), 2);
    }

    void stopClickedIsTheStationsGracefulStop() {
        const auto module = Module(true, 300);
        QVERIFY(module);
        const std::string record = Dir() + "/stop.jsonl";
        // No --modules here: the end has to come from the click.
        auto window = Window({module.get()}, {}, record);
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(window->Start());
        // Stopped while the module is being programmed: it is recorded whole.
        QTRY_VERIFY_WITH_TIMEOUT(
            window->Tiles().Tiles()[0].state == line::TileState::kProgramming, 60000);
        test::ClickAt(window->StopButton());
        QTRY_VERIFY_WITH_TIMEOUT(window->StationEnded(), 60000);
        // After a click on STOP the window also closes by itself once the station has ended.
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 10000);
        QCOMPARE(window->ExitStatus(), 0);
        const std::string lines = ReadAll(record);
        // One attempt and one operation: the module begun before the click has its result in the
        // record too.
        QCOMPARE(Count(lines, "\"entry\":\"attempt\""), 1);
        QCOMPARE(Count(lines, "\"entry\":\"operation\""), 1);
    }

    void nothingInTheWindowChangesTheValuesAndF11GoesFullScreen() {
        // Plugged in only after 60 seconds, so the window is looked at and stopped with no module
        // at work.
        const auto module = Module(true, 60000);
        QVERIFY(module);
        auto window = Window({module.get()}, {}, Dir() + "/idle.jsonl");
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(window->Start());
        // Holds because the launch has no --scan; with it a tile has a line edit for the label.
        // findChildren searches the whole tree below the window, and the base classes used further
        // down also catch derived spin boxes and buttons.
        QVERIFY(window->findChildren<QLineEdit*>().isEmpty());
        QVERIFY(window->findChildren<QComboBox*>().isEmpty());
        QVERIFY(window->findChildren<QAbstractSpinBox*>().isEmpty());
        QCOMPARE(window->findChildren<QAbstractButton*>().size(), 1);  // STOP alone
        test::PressKey(window.get(), Qt::Key_F11);
        QTRY_VERIFY(window->isFullScreen());
        test::PressKey(window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!window->isFullScreen());
        // The status given to Stop comes back as the exit status, where the clicked STOP gives 0.
        window->Stop(143);
        QTRY_VERIFY_WITH_TIMEOUT(window->StationEnded(), 60000);
        QCOMPARE(window->ExitStatus(), 143);
    }

    void aLabelScannedIntoATileGoesWithItsModule() {
        // Three seconds without a module leave time to scan the label before there is anything to
        // program.
        const auto module = Module(true, 3000);
        QVERIFY(module);
        const std::string record = Dir() + "/scan.jsonl";
        auto window = Window({module.get()}, {"--scan", "--modules", "1"}, record);
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(window->Start());
        QLineEdit* field = window->TileWidget(0)->ScanField();
        QVERIFY(field != nullptr);
        // The click has to come first: the text is typed at the window, not at the field, and
        // needs the focus there.
        test::ClickAt(field);
        test::TypeText(window.get(), QStringLiteral("A-0001"));
        test::PressKey(window.get(), Qt::Key_Return);
        // Return empties the field, ready for the next label.
        QCOMPARE(field->text(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(window->StationEnded(), 60000);
        const std::string lines = ReadAll(record);
        // The label is expected twice in the record for this one module, but only one entry
        // carries the verified outcome.
        QVERIFY2(Count(lines, "\"unit\":\"A-0001\"") == 2, lines.c_str());
        QCOMPARE(Count(lines, "\"outcome\":\"verified\""), 1);
    }

    void aRecordTheStationRefusesIsSaidInTheWindow() {
        const auto module = Module(true, 60000);
        QVERIFY(module);
        // A folder cannot be opened as a record file. The command line is still accepted, so the
        // refusal comes from the running station: Start succeeds, and the reason arrives with
        // status 2.
        auto window = Window({module.get()}, {}, Dir());  // a folder
        QVERIFY(window);
        window->show();
        QVERIFY(window->Start());
        QTRY_VERIFY_WITH_TIMEOUT(window->StationEnded(), 60000);
        QCOMPARE(window->ExitStatus(), 2);
        QVERIFY2(window->StatusText().startsWith("The station refused to start: orvanectl: the "
                                                 "record"),
                 qPrintable(window->StatusText()));
        // The refusal came before any traffic: the module has received no frame.
        QVERIFY(module->ReceivedFrames().empty());
    }
};

QTEST_MAIN(StationWindowTest)
#include "station_window_test.moc"
