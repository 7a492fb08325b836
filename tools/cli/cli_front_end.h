// orvanectl's front end for the exchanges: the port with its reply text (PortFrontEnd), the
// inputs given on the command line, and terminal output. It owns the main thread's event loop
// (the paced waits' pump), and the watcher's posts arrive through it. Main thread only.
//
// Output: READ's result box is kept (LastResultText) for the caller to report; progress goes
// to the settings' callback; with trace on, every frame written and every chunk received as
// hex with millisecond times on stderr (a chunk stamped when it was read from the driver, on
// the thread that read it: Trace may run on the watcher thread too, ConsoleWriter is shared).
// A hang-up of the port closes it (the exchange then ends on its missing reply) and is
// remembered for the exit status. A watcher message ("buff full") is printed once: it is not
// handed back to the watcher, so no second one comes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "exchange/port_front_end.h"
#include "platform/console_event_loop.h"

namespace orvane::cli {

// What went over the line: the frames written while the port was open, by name
// (protocol/frames.h FrameName), and whether YES followed COMMPASS? and SUCCESS followed C7
// in what arrived before the next frame.
struct LineTrace {
    std::vector<std::string> framesSent;
    bool ready = false;
    bool confirmed = false;
};

class CliFrontEnd : public PortFrontEnd, public IPortEventSink {
public:
    struct Settings {
        // Called with each progress position (0..100) the exchanges set; none: no progress.
        std::function<void(int)> progress;
        // How often, in ms, `progress` shows a position (IExchangeFrontEnd::ProgressInterval).
        uint32_t progressInterval = 33;
        bool trace = false;     // hex trace on stderr
        std::string tracePrefix;  // put before each trace line (the port, with several)
        bool quiet = false;     // no result text on stdout (JSON mode prints its own)
        std::string portName;   // named in the watcher's messages ("COM3: buff full")
    };

    // A progress bar on stderr, drawn in place; the line is cleared at 100.
    static void DrawProgressBar(int position);

    explicit CliFrontEnd(Settings settings);
    ~CliFrontEnd() override;
    CliFrontEnd(const CliFrontEnd&) = delete;
    CliFrontEnd& operator=(const CliFrontEnd&) = delete;

    // Opens the port with the window's line settings: 9600 baud, 8 data bits, two stop bits,
    // no parity.
    bool OpenPort(const std::string& nameOrPath);

    void SetInputs(std::string rateText, std::string frequencyText);

    // Called before a frame that a paced wait separates from the frame before it (not before
    // the second of two frames written back to back, such as C7 after C1-C6): the interrupt
    // guard's chance to end the program before the frame goes out.
    void SetBeforeFrame(std::function<void()> beforeFrame) {
        m_beforeFrame = std::move(beforeFrame);
    }
    bool DeviceRemoved() const { return m_deviceRemoved; }
    const LineTrace& LineSeen() const { return m_lineSeen; }
    // Forgets what went over the line and a removal, for the next job on the same port.
    void StartNewJob() {
        m_lineSeen = {};
        m_deviceRemoved = false;
    }
    ConsoleEventLoop& Loop() { return m_loop; }

    // IExchangeFrontEnd
    void EnableExchangeButtons(bool) override {}
    void SetStatusText(const std::string& text) override { m_status = text; }
    void SetProgressPos(int position) override;
    uint32_t ProgressInterval() const override {
        return m_settings.progress ? m_settings.progressInterval : kNeverShown;
    }
    void ShowResultBox(const std::string& text) override;
    // The result box's text of the last READ (the front end shows it only when not quiet).
    const std::string& LastResultText() const { return m_resultText; }
    std::string DataRateText() override { return m_rateText; }
    std::string FrequencyText() override { return m_frequencyText; }
    void WriteFrame(const std::string& frame) override;
    // As PortFrontEnd's, tracing what the take at the wait's end found; EmptyReply keeps what
    // it drops (the answer to PORT? in a READ), for LastDropped.
    std::string TakeReply() override;
    void EmptyReply() override;
    // What the last EmptyReply dropped.
    const std::string& LastDropped() const { return m_dropped; }

    // IPortEventSink
    void HandlePortReceived() override;
    void HandleWatcherMessage(const std::string& text) override;
    void HandlePortHangUp() override;

private:
    void Trace(const char* direction, const std::string& bytes) const;
    // Notes YES and SUCCESS in what has come (m_strReply held `before` bytes before it).
    void NoteReceived(size_t before);

    Settings m_settings;
    // The watcher's posts are taken at each paced step's end, not one wake-up per byte.
    ConsoleEventLoop m_loop{ConsoleEventLoop::PostWake::kAtDeadline};
    ConsolePortNotify m_notify{m_loop, *this};
    std::string m_rateText;
    std::string m_frequencyText;
    std::string m_status;
    std::string m_resultText;
    bool m_deviceRemoved = false;
    LineTrace m_lineSeen;
    std::string m_dropped;
    bool m_waitedSinceFrame = true;  // a paced wait ran since the last frame written
    std::function<void()> m_beforeFrame;
    uint32_t m_startTick;
};

}  // namespace orvane::cli
