// What the READ and WRITE exchanges need from their front end, and nothing more. The window
// implements it with its widgets, orvanectl for a terminal, tests with a recorder. Every call
// comes on the user-interface thread, from inside the exchange.
#pragma once

#include <cstdint>
#include <string>

namespace orvane {

class IExchangeFrontEnd {
public:
    virtual ~IExchangeFrontEnd() = default;

    // The port's connected flag.
    virtual bool IsPortOpen() const = 0;
    // Enables or disables the READ button, then the WRITE button.
    virtual void EnableExchangeButtons(bool enable) = 0;
    // Replaces the one-line status text.
    virtual void SetStatusText(const std::string& text) = 0;
    // Sets the progress bar's position (0..100).
    virtual void SetProgressPos(int position) = 0;
    // How often, in milliseconds, the front end shows a new position: the paced waits need not
    // wake more often than that between the moments an exchange acts (0: every step;
    // kNeverShown: only at the end of each stage). Positions are still all set, in order,
    // none before its time.
    static constexpr uint32_t kNeverShown = UINT32_MAX;
    virtual uint32_t ProgressInterval() const { return 0; }
    // Shows READ's result text and returns once the user has seen it.
    virtual void ShowResultBox(const std::string& text) = 0;
    // The selected data-rate text ("512" or "1200") and the frequency edit's text.
    virtual std::string DataRateText() = 0;
    virtual std::string FrequencyText() = 0;
    // Binds the exchange that calls it to the connection open now, until the exchange ends:
    // frames go out, and replies are collected, only on that connection; a port closed and
    // opened again during a wait (the same one or another) never receives the exchange's
    // frames, and its bytes are never judged. Called once, as the exchange starts.
    virtual void BindToOpenConnection() = 0;
    // Writes a whole frame to the port; the count written is not looked at.
    virtual void WriteFrame(const std::string& frame) = 0;
    // Returns the collected reply text and empties it.
    virtual std::string TakeReply() = 0;
    // Empties the collected reply text.
    virtual void EmptyReply() = 0;
};

}  // namespace orvane
