#include "tools/cli/interrupt.h"

#include <cstdlib>
#include <iostream>

namespace orvane::cli {

InterruptGuard::InterruptGuard(CliFrontEnd& ui)
    : m_ui(ui), m_watch(ui.Loop(), [this](int status) { Exit(status); }) {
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
    if (const int status = m_watch.Take(); status != 0) Exit(status);
}

void InterruptGuard::Exit(int status) {
    m_ui.m_comm.Close();
    if (m_beforeExit) m_beforeExit(status);
    if (!m_quiet) std::cerr << "\norvanectl: interrupted; the port is closed" << std::endl;
    std::exit(status);  // NOLINT(concurrency-mt-unsafe): the port and its watcher are gone
}

}  // namespace orvane::cli
