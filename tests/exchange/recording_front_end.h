// A front end for the exchange tests: a real port (talking to the simulated module through a
// pty), with every call the exchanges make recorded in order. It owns the thread's event loop,
// which carries the watcher's posts and paces the waits, as orvanectl's does.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "exchange/port_front_end.h"
#include "platform/console_event_loop.h"

namespace orvane::test {

class RecordingFrontEnd : public PortFrontEnd, public IPortEventSink {
public:
    RecordingFrontEnd() {
        SetEventPump(&loop);
        g_hNotifyWnd.store(&m_notify, std::memory_order_release);
    }
    ~RecordingFrontEnd() override {
        m_comm.Close();
        g_hNotifyWnd.store(nullptr, std::memory_order_release);
        SetEventPump(nullptr);
    }

    bool Open(const std::string& path) { return m_comm.Open(path, 9600, 8, 2, 0); }

    void EnableExchangeButtons(bool enable) override {
        buttonsEnabled = enable;
        calls.push_back(enable ? "enable" : "disable");
    }
    void SetStatusText(const std::string& text) override {
        status = text;
        calls.push_back("status:" + text);
    }
    void SetProgressPos(int position) override {
        positions.push_back(position);
        if (onPosition) onPosition(position);
    }
    void ShowResultBox(const std::string& text) override {
        boxes.push_back(text);
        calls.push_back("box:" + text);
        if (onBox) onBox();
    }
    std::string DataRateText() override {
        calls.push_back("rate");
        return rateText;
    }
    std::string FrequencyText() override {
        calls.push_back("freq");
        return frequencyText;
    }
    void WriteFrame(const std::string& frame) override {
        calls.push_back("write");
        if (onWrite) onWrite(frame);
        PortFrontEnd::WriteFrame(frame);
    }


    void HandlePortReceived() override { OnPortReceived(); }
    void HandleWatcherMessage(const std::string& text) override { messages.push_back(text); }
    void HandlePortHangUp() override {
        ++hangUps;
        if (closeOnHangUp) m_comm.Close();
    }

    std::string rateText = "512";
    std::string frequencyText = "4575750";
    bool buttonsEnabled = true;
    bool closeOnHangUp = false;
    int hangUps = 0;
    std::string status = "untouched";
    std::vector<int> positions;
    std::vector<std::string> boxes;
    std::vector<std::string> calls;
    std::vector<std::string> messages;
    std::function<void()> onBox;
    // Runs as each position is shown: what a person does during a wait.
    std::function<void(int)> onPosition;
    // Runs before each frame is written.
    std::function<void(const std::string&)> onWrite;
    ConsoleEventLoop loop;

private:
    ConsolePortNotify m_notify{loop, *this};
};

}  // namespace orvane::test
