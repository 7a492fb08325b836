// orvanectl's front end for the exchanges: the port with its reply text (PortFrontEnd), the
// inputs given on the command line, and terminal output. It owns the main thread's event loop
// (the paced waits' pump), and the watcher's posts arrive through it. Main thread only.
//
// Output: READ's result box goes to stdout; a progress bar to stderr when stderr is a
// terminal; with trace on, every frame written and every chunk received as hex with
// millisecond times on stderr. A hang-up of the port closes it (the exchange then ends on its
// missing reply) and is remembered for the exit status. A watcher message ("buff full") is
// printed once: it is not handed back to the watcher, so no second one comes.
#pragma once

#include <string>

#include "exchange/port_front_end.h"
#include "platform/console_event_loop.h"

namespace orvane::cli {

class CliFrontEnd : public PortFrontEnd, public IPortEventSink {
public:
    struct Settings {
        bool progress = false;  // draw a progress bar on stderr
        bool trace = false;     // hex trace on stderr
        bool quiet = false;     // no result text on stdout (JSON mode prints its own)
    };

    explicit CliFrontEnd(Settings settings);
    ~CliFrontEnd() override;
    CliFrontEnd(const CliFrontEnd&) = delete;
    CliFrontEnd& operator=(const CliFrontEnd&) = delete;

    // Opens the port with the window's line settings: 9600 baud, 8 data bits, two stop bits,
    // no parity.
    bool OpenPort(const std::string& nameOrPath);

    void SetInputs(std::string rateText, std::string frequencyText);
    bool DeviceRemoved() const { return m_deviceRemoved; }
    ConsoleEventLoop& Loop() { return m_loop; }

    // IExchangeFrontEnd
    void EnableExchangeButtons(bool) override {}
    void SetStatusText(const std::string& text) override { m_status = text; }
    void SetProgressPos(int position) override;
    void ShowResultBox(const std::string& text) override;
    std::string DataRateText() override { return m_rateText; }
    std::string FrequencyText() override { return m_frequencyText; }
    void WriteFrame(const std::string& frame) override;

    // IPortEventSink
    void HandlePortReceived() override;
    void HandleWatcherMessage(const std::string& text) override;
    void HandlePortHangUp() override;

private:
    void Trace(const char* direction, const std::string& bytes) const;

    Settings m_settings;
    // The watcher's posts are taken at each paced step's end, not one wake-up per byte.
    ConsoleEventLoop m_loop{ConsoleEventLoop::PostWake::kAtDeadline};
    ConsolePortNotify m_notify{m_loop, *this};
    std::string m_rateText;
    std::string m_frequencyText;
    std::string m_status;
    bool m_deviceRemoved = false;
    uint32_t m_startTick;
};

}  // namespace orvane::cli
