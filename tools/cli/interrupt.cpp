/*
 * Brings the program to an orderly end on an interrupt. One arrives through the event loop's
 * callback or through the check before a frame; both lead to OnInterrupt, which either keeps the
 * status in m_deferred for ExitIfDeferred or calls Exit, which does not return.
 */
#include "tools/cli/interrupt.h"

#include <cstdlib>
#include <iostream>

#include "tools/cli/console_writer.h"

namespace orvane::cli {

InterruptGuard::InterruptGuard(CliFrontEnd& ui)
    : m_ui(ui), m_watch(ui.Loop(), [this](int status) { OnInterrupt(status); }) {
    ui.SetBeforeFrame([this] { ExitIfInterrupted(); });
}

InterruptGuard::~InterruptGuard() {
    // One still waiting would strike when the signals are unblocked.
    ExitIfInterrupted();
    m_ui.SetBeforeFrame(nullptr);
}

void InterruptGuard::SetBeforeExit(std::function<void(int)> beforeExit) {
    m_beforeExit = std::move(beforeExit);
}

void InterruptGuard::ExitIfInterrupted() {
    // Loops because a held-back interrupt returns here: with two waiting, the first sets
    // m_deferred and the second exits.
    for (int status = m_watch.Take(); status != 0; status = m_watch.Take()) OnInterrupt(status);
}

void InterruptGuard::ExitIfDeferred() {
    if (m_deferred != 0) Exit(m_deferred);
}

void InterruptGuard::OnInterrupt(int status) {
    if (m_deferred == 0 && m_holdBack && m_holdBack()) {
        m_deferred = status;
        if (!m_quiet) {
            ConsoleWriter::Stderr().Flush();
            std::cerr << "\norvanectl: interrupted after C7 went out: the module is read back "
                         "and recorded first (interrupt again to stop at once)"
                      << std::endl;
        }
        return;
    }
    Exit(status);
}

// Queued output is flushed before the direct write to cerr, and the port is closed before
// m_beforeExit runs.
void InterruptGuard::Exit(int status) {
    ConsoleWriter::Stderr().Flush();
    m_ui.m_comm.Close();
    if (m_beforeExit) m_beforeExit(status);
    if (!m_quiet) std::cerr << "\norvanectl: interrupted; the port is closed" << std::endl;
    std::exit(status);  // NOLINT(concurrency-mt-unsafe): the port and its watcher are gone
}

}  // namespace orvane::cli
