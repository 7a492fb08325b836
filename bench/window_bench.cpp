// READ and WRITE through the window against the simulated module (a process of its own, paced
// like a 9600 baud line), 10 runs each: every stage's length against the tick count's schedule
// (bench/stage_clock.h), each exchange's wall time against the schedule's (1484 ms READ,
// 2031 ms WRITE), and the window's CPU time as a share of wall time. The
// exchanges run from the buttons' handlers with the window shown; READ's result box is not
// opened, so its time is the exchange's own. Offscreen unless QT_QPA_PLATFORM says otherwise.
//
//   window_bench [runs]
#include <QApplication>
#include <QProgressBar>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/qt/qt_dialog_window.h"
#include "bench/bench_stats.h"
#include "bench/sim_process.h"
#include "bench/stage_clock.h"

namespace {

// The window, with READ's result box recorded instead of shown.
// Counts the paint events of the dialog and of its progress bar.
class PaintCounter : public QObject {
public:
    PaintCounter(QObject* dialog, QObject* bar) : m_dialog(dialog), m_bar(bar) {}
    int dialogPaints = 0;
    int barPaints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            dialogPaints += watched == m_dialog ? 1 : 0;
            barPaints += watched == m_bar ? 1 : 0;
        }
        return false;
    }

private:
    QObject* m_dialog;
    QObject* m_bar;
};

// The window, with READ's result box recorded instead of shown.
// Its progress positions go to the stage clock as well.
class BenchDialog : public orvane::QtDialogWindow {
public:
    void ShowMessage(const std::string& text, bool) override { lastResult = text; }
    void SetProgressPos(int id, int position) override {
        stages.PositionSet(position);
        QtDialogWindow::SetProgressPos(id, position);
    }
    std::string lastResult;
    orvane::bench::StageClock stages;
};

template <class Run>
void Measure(const char* name, double nominalMs, int runs, PaintCounter& paints, Run run) {
    paints.dialogPaints = paints.barPaints = 0;
    const orvane::bench::RunFigures f = orvane::bench::MeasureRuns(runs, nominalMs, run);
    std::printf("window %-5s wall/schedule: median %.4f, max %.4f; CPU %.2f%% of wall; "
                "paints per run: bar %.1f, dialog %.1f\n",
                name, orvane::bench::Percentile(f.ratios, 50),
                orvane::bench::Percentile(f.ratios, 100), f.cpuShare,
                double(paints.barPaints) / runs, double(paints.dialogPaints) / runs);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 10;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    orvane::bench::SimProcess sim(ORVANE_SIM_PATH, {});
    if (sim.Path().empty()) return 1;
    setenv("ORVANE_COM1", sim.Path().c_str(), 1);

    QApplication app(argc, argv);
    BenchDialog dialog;
    dialog.show();
    QApplication::processEvents();
    dialog.Dlg().OnBnClickedBtnOpen();
    if (!dialog.Dlg().IsPortOpen()) return 1;
    PaintCounter paints(&dialog, dialog.m_progress);
    app.installEventFilter(&paints);
    using orvane::bench::StageClock;
    Measure("READ", 95 * 15.625, runs, paints, [&] {
        dialog.stages.ExchangeStarts(StageClock::Exchange::kRead);
        dialog.Dlg().OnBnClickedBtnRead();
    });
    if (dialog.lastResult.empty()) return 1;
    Measure("WRITE", 130 * 15.625, runs, paints, [&] {
        dialog.stages.ExchangeStarts(StageClock::Exchange::kWrite);
        dialog.Dlg().OnBnClickedBtnWrite();
    });
    dialog.stages.Print("window");
    return 0;
}
