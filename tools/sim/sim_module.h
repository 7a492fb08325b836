// A simulated RF module on a pseudo-terminal.
//
// Start() opens a pty and serves it on a thread of its own until Stop() (or the destructor).
// The host opens SlavePath() like a serial port. The module answers the five command frames:
//   PORT?      SOH "PORTOK" ETX EOT (or as SimOptions::portAnswer says)
//   READ       SOH "ZEZOZID" "B" <code> "F" <frequency> ETX EOT   (from its state)
//   COMMPASS?  SOH "YES" ETX EOT
//   C1..C6     no answer; C7 stores B and F, then SOH "SUCCESS" ETX EOT
// Output is paced like a 9600 8N2 line (one byte each 1146 us) unless `pace` is off. Faults
// change the answers so that every outcome of the exchanges can be produced on demand; a flood
// stands for a faulty device that sends faster than any line.
//
// A frame is what ends in ETX EOT; it starts at the last SOH before that, so that the rest of
// a frame cut short (a host killed while writing) is dropped and the next frame is answered
// on its own.
//
// Every frame received and every answer sent is recorded with its time; Frames() and the
// wait helpers may be called from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orvane::sim {

struct SimFaults {
    bool silent = false;             // never answer
    uint32_t delayMs = 0;            // answer this much later
    std::string garbageBefore;       // bytes sent before an answer
    std::string garbageAfter;        // bytes sent after an answer
    bool lowerCase = false;          // answer bodies in lower case
    bool doubled = false;            // every answer sent twice
    std::optional<size_t> cutAfter;  // send only the first N bytes of an answer
    // Send the first N bytes of an answer, and the rest `splitGapMs` later.
    std::optional<size_t> splitAfter;
    uint32_t splitGapMs = 0;
    bool answerNo = false;           // COMMPASS answered "NO"
    bool emptyData = false;          // READ answered with the header only
    // Which answers the faults above apply to: "" for all, or PORT, READ, COMMPASS, C7.
    std::string only;
    std::optional<uint32_t> hangUpAfterMs;     // hang up this long after Start
    std::optional<uint32_t> hangUpAfterFrame;  // hang up after the Nth frame received
    bool flood = false;  // send filler bytes without pause, as fast as the pty takes them
    // A store that fails behind the module's back: C7 is confirmed with SUCCESS, but the module
    // keeps its old values (ignoreWrite) or stores this frequency instead of the one sent.
    bool ignoreWrite = false;
    std::optional<std::string> storeFrequency;
};

struct SimRecord {
    enum class Kind { kReceived, kSent } kind;
    std::chrono::steady_clock::time_point at;  // first byte (sent) or last byte (received)
    std::string bytes;
};

// A module plugged into (and pulled from) a bridge that stays connected to the host: while no
// module is plugged in, the frames that reach the bridge are recorded but nothing answers.
// Each plug-in is a fresh module with the initial values.
struct SimPlugging {
    bool startUnplugged = false;
    // Changes at these times after Start: {ms, plugged}, in any order.
    std::vector<std::pair<uint32_t, bool>> schedule;
    // An operator at a station: the module is pulled this long after the last COMMPASS? it
    // got (the station began its WRITE then; above 3200 ms it outlasts the WRITE and its
    // read-back), and a fresh one is plugged in `swapGapMs` later.
    std::optional<uint32_t> swapAfterMs;
    uint32_t swapGapMs = 1000;
};

// What the module does with PORT?, which the protocol leaves to it: answer with a frame of this
// body (ours: "PORTOK"), with these bytes as they stand (`raw`), or not at all (`none`), this
// long after the query.
struct SimPortAnswer {
    std::string text = "PORTOK";
    bool raw = false;
    bool none = false;
    uint32_t delayMs = 0;
};

struct SimOptions {
    bool pace = true;
    SimPortAnswer portAnswer;
    std::string rateCode = "5";
    std::string frequency = "4575750";
    SimFaults faults;
    SimPlugging plugging;
    // Called on the serving thread (or the caller of SendRaw) as each record is made, with the
    // module's lock held: keep it short and do not call back into the module.
    std::function<void(const SimRecord&)> onRecord;
};

class SimModule {
public:
    explicit SimModule(SimOptions options = {});
    ~SimModule();
    SimModule(const SimModule&) = delete;
    SimModule& operator=(const SimModule&) = delete;

    // Opens the pty and starts serving. False (with errno set) when no pty can be had.
    bool Start();
    void Stop();

    const std::string& SlavePath() const { return m_slavePath; }

    // Sends bytes at once, outside any answer (tests of the receive path).
    void SendRaw(const std::string& bytes);
    // Closes the pty's master side now: the host sees a hang-up.
    void HangUp();
    // Starts or stops a flood of filler bytes (as the `flood` fault does from the start).
    void SetFlood(bool on);
    // Filler bytes sent so far by the flood.
    uint64_t FloodBytes() const;
    // Plugs a fresh module in (with the initial values) or pulls it out.
    void SetPlugged(bool plugged);
    // Plugs in a module that holds these values (the one in the bridge, if any, is pulled).
    void PlugIn(std::string rateCode, std::string frequency);
    bool IsPlugged() const;
    // How many modules have been plugged in so far (the first counts when it starts plugged).
    uint32_t ModulesPlugged() const;

    std::vector<SimRecord> Records() const;
    std::vector<std::string> ReceivedFrames() const;
    std::string RateCode() const;
    std::string Frequency() const;
    bool IsHungUp() const;
    // Waits until `count` frames have been received; false on time-out.
    bool WaitForFrames(size_t count, std::chrono::milliseconds timeout) const;
    // Waits until every queued output byte has gone out; false on time-out.
    bool WaitForIdle(std::chrono::milliseconds timeout) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_slavePath;
};

}  // namespace orvane::sim
