/*
 * Runs the station as a child process and shows its output as a grid of tiles, with totals, a STOP
 * button and a status text. Start launches the child; its output goes through OnOutput into
 * m_feed, and Refresh and Ring show what changed. STOP, a signal and a closed window all meet in
 * Stop, which only asks the child to end. The window closes later, from OnFinished, so m_ended
 * decides whether a close is accepted. Everything runs on the user-interface thread through Qt's
 * signals.
 */
#include "app/station/station_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "app/station/station_tile_widget.h"
#include "platform/printable_text.h"

namespace orvane {
namespace {

QLabel* BigLabel(QWidget* parent, int pointSize) {
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(true);
    label->setFont(font);
    return label;
}

}  // namespace

// m_feed is built from m_setup, not from the moved-from parameter, so m_setup must be declared
// before m_feed in the class.
StationWindow::StationWindow(StationSetup setup, QWidget* parent)
    : QWidget(parent),
      m_setup(std::move(setup)),
      m_feed(m_setup.launch.ports),
      m_totals(BigLabel(this, 24)),
      m_status(new QLabel(this)),
      m_stop(new QPushButton(QStringLiteral("STOP"), this)) {
    setWindowTitle(QStringLiteral("Orvane station"));
    auto* grid = new QGridLayout;
    const int count = static_cast<int>(m_feed.Tiles().Tiles().size());
    // As near to a square as the count allows: 5 tiles give ceil(2.24) = 3 columns, so tile 4 goes
    // to row 1, column 1. An empty plan still gets one column.
    const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(count))));
    for (int i = 0; i < count; ++i) {
        auto* tile = new StationTileWidget(this);
        if (!m_setup.launch.scanPorts.empty()) {
            // scanPorts, the feed's tiles and m_tileWidgets share the plan's order, so one index
            // serves all three.
            const auto index = static_cast<size_t>(i);
            const QString port = QString::fromStdString(
                EscapeControlBytes(m_setup.launch.scanPorts.at(index)));
            tile->AddScanField(port, [this, index](const QString& label) {
                const std::string word =
                    station::StationScanWord(m_setup.launch, index, label.toStdString());
                // StationScanWord gives an empty word when there is nothing to send, and after the
                // end there is no process left to read it.
                if (!word.empty() && !m_ended) m_process.write(word.data(), qint64(word.size()));
            });
        }
        grid->addWidget(tile, i / columns, i % columns);
        m_tileWidgets.push_back(tile);
    }
    m_status->setWordWrap(true);
    QFont stopFont = m_stop->font();
    stopFont.setPointSize(18);
    stopFont.setBold(true);
    m_stop->setFont(stopFont);
    m_stop->setMinimumSize(160, 56);
    m_stop->setAccessibleDescription(
        QStringLiteral("Stop the station: a module being programmed is read back first"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_totals, 1);
    bottom->addWidget(m_stop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(bottom);
    layout->addWidget(m_status);
    connect(m_stop, &QPushButton::clicked, this, [this] { Stop(0); });
    connect(&m_process, &QProcess::readyReadStandardOutput, this, [this] { OnOutput(); });
    // Kept and not shown at once: OnFinished needs the text as the reason when the station refuses
    // to start.
    connect(&m_process, &QProcess::readyReadStandardError, this,
            [this] { m_errors += m_process.readAllStandardError(); });
    connect(&m_process, &QProcess::finished, this,
            [this](int code, QProcess::ExitStatus how) { OnFinished(code, how); });
    m_status->setText(QStringLiteral("Values from the plan %1; they cannot be changed here. "
                                     "F11: full screen.")
                          .arg(QString::fromStdString(
                              EscapeControlBytes(m_setup.launch.planPath))));
    // Shows the plan's ports at once, before the station has printed anything.
    Refresh();
}

// QProcess kills a child that still runs when it is destroyed, which would cut off the read-back,
// so the stop byte is sent and the wait has no time limit. OnFinished can still run during this
// wait, as the members are not yet destroyed.
StationWindow::~StationWindow() {
    if (m_process.state() != QProcess::NotRunning) {
        const std::string stop = station::StationStopWord();
        m_process.write(stop.data(), qint64(stop.size()));
        m_process.waitForFinished(-1);  // a module whose C7 went out is read back first
    }
}

bool StationWindow::Start() {
    // Keeps error text out of standard output, which m_feed reads line by line.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    QStringList arguments;
    for (const std::string& arg : m_setup.launch.arguments) {
        arguments << QString::fromStdString(arg);
    }
    m_process.start(m_setup.orvanectl, arguments);
    if (m_process.waitForStarted()) return true;
    // QProcess does not emit finished for a program that never started, so OnFinished will not
    // run. Without this, closeEvent would go on refusing to close.
    m_ended = true;
    m_exitStatus = station::kStationRefused;
    m_status->setText(QStringLiteral("The station could not start: %1")
                          .arg(m_process.errorString()));
    return false;
}

// The first call's status is kept: after Stop(143), a click on STOP sends the byte again but the
// exit status stays 143. Once the station has ended there is nothing to wait for, and the window
// closes at once.
void StationWindow::Stop(int status) {
    if (m_ended) {
        close();
        return;
    }
    if (!m_stopping) m_exitStatus = status;
    m_stopping = true;
    m_stop->setEnabled(false);
    m_status->setText(QStringLiteral("Stopping: a module being programmed is read back and "
                                     "recorded first."));
    const std::string stop = station::StationStopWord();  // as SIGTERM would
    m_process.write(stop.data(), qint64(stop.size()));
}

QString StationWindow::StatusText() const { return m_status->text(); }

QString StationWindow::TotalsText() const { return m_totals->text(); }

void StationWindow::closeEvent(QCloseEvent* event) {
    if (m_ended) {
        event->accept();
        return;
    }
    event->ignore();  // closed once the station has ended
    // Passes the status already set, so that closing the window does not change it.
    Stop(m_exitStatus);
}

void StationWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F11) {
        // Flips only the full-screen bit, so a maximized window is maximized again afterwards.
        setWindowState(windowState() ^ Qt::WindowFullScreen);
    } else if (event->key() == Qt::Key_Escape && isFullScreen()) {
        setWindowState(windowState() & ~Qt::WindowFullScreen);
    } else {
        QWidget::keyPressEvent(event);
    }
}

// One read may hold several lines or part of one. The tiles are drawn at most once for it, before
// the rings, so that the result is on screen when it is heard.
void StationWindow::OnOutput() {
    const QByteArray bytes = m_process.readAllStandardOutput();
    const station::StationFeed::Fed fed =
        m_feed.Feed(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    if (fed.changed) Refresh();
    for (const bool passed : fed.rings) Ring(passed);
}

void StationWindow::OnFinished(int code, QProcess::ExitStatus how) {
    // Output may still be unread when the process ends; it is taken first so that the last
    // module's result reaches its tile.
    OnOutput();
    // Must be set before the close() below, since closeEvent refuses while it is false.
    m_ended = true;
    m_stop->setEnabled(false);
    // Tested before m_stopping, so a refusal keeps the window open with its reason even if a stop
    // was already asked for.
    if (how == QProcess::NormalExit && code == station::kStationRefused) {
        m_exitStatus = station::kStationRefused;
        m_status->setText(QStringLiteral("The station refused to start: %1")
                              .arg(QString::fromUtf8(m_errors).trimmed()));
        return;  // the window stays, with the reason, until it is closed
    }
    if (m_stopping) {
        close();
        return;
    }
    // The station ended without being asked to: the window stays so that the last results can
    // still be read.
    m_status->setText(QStringLiteral("The station has ended (status %1).").arg(code));
}

// Pairs widgets and tiles by index. The widgets are made once, in the constructor, so the feed
// must keep the number and order of its tiles.
void StationWindow::Refresh() {
    const line::StationTiles& tiles = m_feed.Tiles();
    for (size_t i = 0; i < m_tileWidgets.size(); ++i) m_tileWidgets[i]->Show(tiles.Tiles()[i]);
    m_totals->setText(QString::fromStdString(station::LineTotals(tiles)));
}

// One beep means a pass, three mean a failure, at 0, 250 and 500 ms. The timers leave the event
// loop free between beeps, and as they belong to this window, none fires after it is gone.
void StationWindow::Ring(bool passed) {
    QApplication::beep();
    if (passed) return;
    QTimer::singleShot(250, this, [] { QApplication::beep(); });
    QTimer::singleShot(500, this, [] { QApplication::beep(); });
}

}  // namespace orvane
