/*
 * Connects the exchanges to a serial port and a terminal. Frames go out through WriteFrame, which
 * traces them and lists by name those written with the port open. Received text gathers in
 * m_strReply, and both the port events and TakeReply run NoteReceived over it, so the YES and
 * SUCCESS marks are judged against the last listed frame. The constructor registers the event loop
 * and the notify target globally, and the destructor takes both back.
 */
#include "tools/cli/cli_front_end.h"

#include <cstdio>
#include <iostream>
#include <string>

#include "line/text_format.h"
#include "platform/event_pump.h"
#include "platform/printable_text.h"
#include "platform/tick_count.h"
#include "protocol/frames.h"
#include "protocol/reply_rules.h"
#include "tools/cli/console_writer.h"

namespace orvane::cli {

CliFrontEnd::CliFrontEnd(Settings settings)
    : m_settings(std::move(settings)), m_startTick(GetTickCount()) {
    SetEventPump(&m_loop);
    if (m_settings.trace) {
        // Received bytes are stamped as they are read from the driver, not when a wait ends.
        m_comm.m_onChunkRead = [this](const uint8_t* bytes, uint32_t n) {
            // Built from pointer and length, so zero bytes inside a chunk stay in the trace.
            Trace("RX", std::string(reinterpret_cast<const char*>(bytes), n));
        };
    }
    // release: the watcher's acquire load finds the target fully built.
    g_hNotifyWnd.store(&m_notify, std::memory_order_release);
}

CliFrontEnd::~CliFrontEnd() {
    ConsoleWriter::Stderr().Flush();  // what follows on stderr comes after it
    // The port closes while the notify target and the pump are still registered; the members
    // behind both pointers are destroyed only after this body, when neither pointer refers to them
    // any more.
    m_comm.Close();
    g_hNotifyWnd.store(nullptr, std::memory_order_release);
    SetEventPump(nullptr);
}

bool CliFrontEnd::OpenPort(const std::string& nameOrPath) {
    return m_comm.Open(nameOrPath, 9600, 8, TWOSTOPBITS, NOPARITY);
}

void CliFrontEnd::SetInputs(std::string rateText, std::string frequencyText) {
    m_rateText = std::move(rateText);
    m_frequencyText = std::move(frequencyText);
}

void CliFrontEnd::SetProgressPos(int position) {
    m_waitedSinceFrame = true;  // each position follows a paced wait (or ends the exchange)
    if (m_settings.progress) m_settings.progress(position);
}

// `position` must be 0 to 100, since a negative repeat count would turn into a huge size_t. At 33,
// 33 * 30 / 100 gives 9 marks and 21 spaces.
void CliFrontEnd::DrawProgressBar(int position) {
    constexpr int kWidth = 30;
    const int filled = position * kWidth / 100;
    char percent[8];
    std::snprintf(percent, sizeof percent, "%3d%%", position);
    std::string line = "\r[" + std::string(static_cast<size_t>(filled), '#') +
                       std::string(static_cast<size_t>(kWidth - filled), ' ') + "] " + percent;
    if (position == 100) {
        // The bar takes 37 columns (brackets, 30 cells, a space, four for the percentage), so 38
        // spaces cover it.
        line += "\r" + std::string(kWidth + 8, ' ') + "\r";
    }
    ConsoleWriter::Stderr().Progress(std::move(line));
}

void CliFrontEnd::ShowResultBox(const std::string& text) { m_resultText = text; }

void CliFrontEnd::WriteFrame(const std::string& frame) {
    // Runs ahead of the trace and the list, so a frame stopped here appears in neither.
    if (m_waitedSinceFrame && m_beforeFrame) m_beforeFrame();
    m_waitedSinceFrame = false;
    if (m_settings.trace) {
        Trace(IsPortOpen() ? "TX" : "TX (port closed, not sent)", frame);
    }
    if (IsPortOpen()) m_lineSeen.framesSent.emplace_back(FrameName(frame));
    PortFrontEnd::WriteFrame(frame);
}

void CliFrontEnd::HandlePortReceived() {
    const size_t before = m_strReply.size();
    OnPortReceived();
    NoteReceived(before);
}

std::string CliFrontEnd::TakeReply() {
    const size_t before = m_strReply.size();
    CatchUp();  // what the system held at the wait's end
    NoteReceived(before);
    return PortFrontEnd::TakeReply();
}

// Going through TakeReply means dropped text is still searched for the marks.
void CliFrontEnd::EmptyReply() { m_dropped = TakeReply(); }

void CliFrontEnd::NoteReceived(size_t) {
    // Searching the whole reply text, not just the new chunk, finds an answer that arrived in
    // pieces. The marks are only ever set here; StartNewJob clears them.
    if (!m_lineSeen.framesSent.empty()) {
        const std::string& last = m_lineSeen.framesSent.back();
        if (last == "COMMPASS?" && IsModuleReady(m_strReply)) m_lineSeen.ready = true;
        if (last == "C7" && IsWriteConfirmed(m_strReply)) m_lineSeen.confirmed = true;
    }
}

void CliFrontEnd::HandleWatcherMessage(const std::string& text) {
    ConsoleWriter::Stderr().Line(
        "orvanectl: " +
        (m_settings.portName.empty() ? "" : EscapeControlBytes(m_settings.portName) + ": ") + text +
        "\n");
}

void CliFrontEnd::HandlePortHangUp() {
    m_deviceRemoved = true;
    m_comm.Close();
}

void CliFrontEnd::Trace(const char* direction, const std::string& bytes) const {
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    const uint32_t ms = GetTickCount() - m_startTick;
    char time[24];
    std::snprintf(time, sizeof time, "[%7u ms] ", ms);
    ConsoleWriter::Stderr().Line((m_settings.progress ? "\r" : "") + m_settings.tracePrefix +
                                 time + direction + " " + line::Hex(bytes) + "\n");
}

}  // namespace orvane::cli
