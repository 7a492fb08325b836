/*
 * Plays the RF module's side of the link on the master end of a pty. One serving thread loops over
 * sleeping, reading host bytes, cutting them into frames, queuing each answer with a due time per
 * byte, and writing bytes as they fall due. Other threads change state under one mutex, or through
 * atomics, and wake the thread through an eventfd where it has to act at once. The serving thread
 * alone touches the master descriptor between Start() and the join in Stop(). Waiters share one
 * condition variable, notified on frames, plug changes, hang-up and an empty queue.
 */
#include "tools/sim/sim_module.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <deque>

#include "protocol/frame_marks.h"
#include "protocol/frames.h"
#include "protocol/reply_rules.h"

namespace orvane::sim {
namespace {

using Clock = std::chrono::steady_clock;
// One byte of 9600 baud, 8 data bits, two stop bits (11 bits on the line).
constexpr auto kByteTime = std::chrono::microseconds(1146);

// The module's own idea of a frame's end: ETX EOT. (Not the host's globals, which the host's
// thread sets while this one serves.)
constexpr std::string_view kFrameTail = "\x03\x04";

// Frame("YES") gives six bytes: SOH, the three letters, ETX, EOT. The body is not escaped, so it
// must not hold ETX EOT itself.
std::string Frame(std::string_view body) {
    std::string frame(1, SOH);
    frame += body;
    frame += ETX;
    frame += EOT;
    return frame;
}

}  // namespace

struct SimModule::Impl {
    SimOptions options;
    // Used without the lock, because only the serving thread reads or closes it while that thread
    // runs. HangUp() therefore asks the thread to close it instead of closing it from outside.
    int masterFd = -1;
    int slaveKeepFd = -1;  // keeps the pty alive while the host has it closed
    int kickFd = -1;       // wakes the serving thread
    std::thread thread;
    std::atomic<bool> stop{false};
    Clock::time_point started;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::string rateCode;
    std::string frequency;
    std::vector<SimRecord> records;
    std::vector<std::string> frames;
    std::string pending;  // received bytes not yet ending a frame
    // Times never decrease from front to back, so the front byte is always the next one due.
    std::deque<std::pair<Clock::time_point, char>> outgoing;
    Clock::time_point lineFree{};  // when the simulated line has sent its last queued byte
    bool hungUp = false;
    bool hangUpRequested = false;
    bool plugged = true;
    uint32_t modulesPlugged = 1;
    std::vector<std::pair<Clock::time_point, bool>> plugEvents;  // due changes, any order
    std::atomic<bool> flooding{false};      // relaxed: a request, read at the next pass
    std::atomic<uint64_t> floodBytes{0};    // relaxed: a statistic

    // The callback gets a reference into `records`, which a later push may move, so it must copy
    // what it wants to keep.
    void RecordLocked(SimRecord record) {
        records.push_back(std::move(record));
        if (options.onRecord) {
            options.onRecord(records.back());
        }
    }

    // The eventfd keeps its count until read, so a kick sent before the thread sleeps is not lost,
    // and several kicks merge into one wake-up. Change the state first, then kick.
    void Kick() {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(kickFd, &one, sizeof one);
    }

    // Queues bytes to go out no earlier than `notBefore`, paced when asked. Lock held.
    void QueueLocked(const std::string& bytes, Clock::time_point notBefore) {
        if (bytes.empty()) {
            return;
        }
        // Starting no earlier than lineFree keeps answers from overlapping. Paced, a 6-byte answer
        // due at 0 has its last byte due at 5730 us and frees the line at 6876 us.
        Clock::time_point due = std::max(notBefore, lineFree);
        // Recorded when queued, with the time the first byte is due. The record stays even if a
        // pull or a hang-up later drops the bytes.
        RecordLocked({SimRecord::Kind::kSent, due, bytes});
        for (char byte : bytes) {
            outgoing.emplace_back(due, byte);
            if (options.pace) {
                due += kByteTime;
            }
        }
        lineFree = due;
    }

    // The order matters: the cut counts bytes of the bare answer, garbage is put around what is
    // left, and doubling repeats the garbage too. With cutAfter 3, the "YES" frame becomes SOH, Y,
    // E before garbage is added. An empty result means that nothing is queued or recorded.
    std::string ApplyFaults(std::string answer, const std::string& kind) const {
        const SimFaults& f = options.faults;
        if (!f.only.empty() && f.only != kind) {
            return answer;
        }
        if (f.silent) {
            return {};
        }
        if (f.lowerCase) {
            for (char& c : answer) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
        }
        if (f.cutAfter && *f.cutAfter < answer.size()) {
            answer.resize(*f.cutAfter);
        }
        answer = f.garbageBefore + answer + f.garbageAfter;
        if (f.doubled) {
            answer += answer;
        }
        return answer;
    }

    bool FaultsApply(const std::string& kind) const {
        return options.faults.only.empty() || options.faults.only == kind;
    }

    void PlugLocked(bool on) {
        // Plugging in twice is one plug-in: the count does not rise and values stored by C7 are
        // kept.
        if (on == plugged) return;
        plugged = on;
        if (on) {
            ++modulesPlugged;
            rateCode = options.rateCode;
            frequency = options.frequency;
        } else {
            outgoing.clear();  // what the module was sending goes with it
        }
        changed.notify_all();
    }

    // Applies the plug changes that are due; returns when the next one is due.
    std::optional<Clock::time_point> PlugDueLocked(Clock::time_point now) {
        // Pairs sort by time, then false before true, so a pull and a plug-in due at the same
        // instant end with a module plugged in.
        std::sort(plugEvents.begin(), plugEvents.end());
        while (!plugEvents.empty() && plugEvents.front().first <= now) {
            PlugLocked(plugEvents.front().second);
            plugEvents.erase(plugEvents.begin());
        }
        if (plugEvents.empty()) return std::nullopt;
        return plugEvents.front().first;
    }

    // Answers one complete frame (junk before its SOH included). Lock held.
    void HandleFrameLocked(const std::string& frame, Clock::time_point now) {
        // Recorded before any check, so frames without SOH and frames arriving while unplugged
        // also count for WaitForFrames() and hangUpAfterFrame.
        frames.push_back(frame);
        RecordLocked({SimRecord::Kind::kReceived, now, frame});
        changed.notify_all();
        // The frame starts at its last SOH: what stands before is the rest of a frame the host
        // never finished.
        const size_t soh = frame.rfind(SOH);
        if (soh == std::string::npos || !plugged) {
            return;
        }
        // The 3 stands for SOH, ETX and EOT. For a READ frame of 7 bytes with SOH at 0, this takes
        // 4 bytes from index 1. It relies on the caller passing a frame that ends in ETX EOT.
        const std::string body = frame.substr(soh + 1, frame.size() - soh - 3);
        // Each COMMPASS? restarts the swap. With swapAfterMs 4000 and a gap of 1000, a query at 0
        // s plans a pull at 4 s and a plug-in at 5 s; another query at 2 s moves them to 6 s and 7
        // s. Clearing also drops what is left of the schedule.
        if (body == "COMMPASS?" && options.plugging.swapAfterMs) {
            const auto pull = now + std::chrono::milliseconds(*options.plugging.swapAfterMs);
            plugEvents.clear();  // the operator's last plan gives way to this one
            plugEvents.emplace_back(pull, false);
            plugEvents.emplace_back(pull + std::chrono::milliseconds(options.plugging.swapGapMs),
                                    true);
        }
        std::string kind;
        std::string answer;
        if (body == "PORT?") {
            kind = "PORT";
            const SimPortAnswer& port = options.portAnswer;
            if (port.none) return;
            answer = port.raw ? port.text : Frame(port.text);
            // Adds to the general delay below: 50 ms here and a delayMs fault of 100 start the
            // answer 150 ms after the query.
            now += std::chrono::milliseconds(port.delayMs);
        } else if (body == "READ") {
            kind = "READ";
            const bool empty = options.faults.emptyData && FaultsApply(kind);
            answer = Frame(empty ? "ZEZOZID" : "ZEZOZIDB" + rateCode + "F" + frequency);
        } else if (body == "COMMPASS?") {
            kind = "COMMPASS";
            answer = Frame(options.faults.answerNo && FaultsApply(kind) ? "NO" : "YES");
        } else if (body.rfind("C7", 0) == 0) {
            kind = "C7";
            // A module whose store failed still confirms: it keeps its old values, or stores a
            // frequency other than the one sent.
            if (!options.faults.ignoreWrite) {
                rateCode = ExtractField(body, 'B').substr(0, 1);
                frequency = options.faults.storeFrequency.value_or(
                    ExtractField(body, 'F').substr(0, 7));
            }
            answer = Frame("SUCCESS");
        } else {
            return;  // C1-C6 and anything unknown get no answer
        }
        const auto delay = FaultsApply(kind) ? std::chrono::milliseconds(options.faults.delayMs)
                                             : std::chrono::milliseconds(0);
        answer = ApplyFaults(answer, kind);
        const std::optional<size_t> split = options.faults.splitAfter;
        // The split counts bytes of the finished answer, garbage and doubling included.
        if (split && FaultsApply(kind) && *split < answer.size()) {
            QueueLocked(answer.substr(0, *split), now + delay);
            // The gap runs from the start of the first part, not its end. Ten paced bytes take
            // 11.46 ms, so a splitGapMs of 5 leaves no pause, while 50 leaves about 38 ms.
            QueueLocked(answer.substr(*split),
                        now + delay + std::chrono::milliseconds(options.faults.splitGapMs));
            return;
        }
        QueueLocked(answer, now + delay);
    }

    void HangUpLocked() {
        // The request flag and the time limit stay true after the hang-up, so Serve() calls this
        // again on each later pass.
        if (hungUp) {
            return;
        }
        hungUp = true;
        outgoing.clear();
        ::close(masterFd);
        masterFd = -1;
        ::close(slaveKeepFd);
        slaveKeepFd = -1;
        changed.notify_all();
    }

    void ReadHost(Clock::time_point now) {
        char buffer[512];
        for (;;) {
            // The master is non-blocking, so the loop ends when the pty is drained; a blocking
            // read would hold up the whole thread here.
            const ssize_t n = ::read(masterFd, buffer, sizeof buffer);
            if (n <= 0) {
                return;
            }
            std::lock_guard lock(mutex);
            pending.append(buffer, static_cast<size_t>(n));
            // Searching all of `pending` finds a tail split over two reads, with ETX ending one
            // and EOT starting the next. One read may also complete several frames.
            for (size_t end = pending.find(kFrameTail); end != std::string::npos;
                 end = pending.find(kFrameTail)) {
                const std::string frame = pending.substr(0, end + 2);
                pending.erase(0, end + 2);
                HandleFrameLocked(frame, now);
                const auto after = options.faults.hangUpAfterFrame;
                // The Nth frame's answer has just been queued, and the hang-up clears it, so the
                // host gets no bytes of it that were not yet written. The check follows a frame,
                // so 0 acts like 1.
                if (after && frames.size() >= *after) {
                    HangUpLocked();
                    return;
                }
            }
        }
    }

    // Writes every byte that is due; returns the time the next one is due, if any.
    std::optional<Clock::time_point> WriteDue(Clock::time_point now) {
        std::lock_guard lock(mutex);
        std::string batch;
        // A late wake-up sends all overdue bytes in one write, so lateness does not add up over a
        // long answer.
        while (!outgoing.empty() && outgoing.front().first <= now) {
            batch += outgoing.front().second;
            outgoing.pop_front();
        }
        if (!batch.empty() && masterFd >= 0) {
            const ssize_t n = ::write(masterFd, batch.data(), batch.size());
            const size_t sent = n > 0 ? static_cast<size_t>(n) : 0;
            // Going backwards keeps the byte order. The `now` stamp is no later than the remaining
            // bytes' times, so the queue stays sorted and the next pass tries again.
            for (size_t i = batch.size(); i > sent; --i) {  // put back what did not fit
                outgoing.emplace_front(now, batch[i - 1]);
            }
        }
        if (outgoing.empty()) {
            changed.notify_all();
            return std::nullopt;
        }
        return outgoing.front().first;
    }

    void Serve() {
        const std::optional<Clock::time_point> hangUpAt =
            options.faults.hangUpAfterMs
                ? std::optional(started + std::chrono::milliseconds(*options.faults.hangUpAfterMs))
                : std::nullopt;
        std::optional<Clock::time_point> nextDue;
        while (!stop.load(std::memory_order_acquire)) {
            Clock::time_point now = Clock::now();
            std::optional<Clock::time_point> plugDue;
            {
                std::lock_guard lock(mutex);
                // Hang-up and plug changes come before writing, so bytes due at the moment of a
                // pull are dropped rather than sent.
                if (hangUpRequested || (hangUpAt && now >= *hangUpAt)) {
                    HangUpLocked();
                }
                plugDue = PlugDueLocked(now);
            }
            nextDue = masterFd >= 0 ? WriteDue(now) : std::nullopt;
            std::optional<Clock::time_point> wake = nextDue;
            if (plugDue && (!wake || *plugDue < *wake)) wake = plugDue;
            // Without the hungUp test, a limit already passed would make each later timeout zero
            // and the loop would spin.
            if (hangUpAt && !hungUp && (!wake || *hangUpAt < *wake)) {
                wake = hangUpAt;
            }
            timespec timeout{};
            timespec* timeoutPtr = nullptr;
            if (wake) {
                // ppoll rejects a negative timeout, so an overdue wake counts as zero. It is used
                // for its nanosecond timeout, as poll's whole milliseconds are too coarse for
                // bytes 1146 us apart. With nothing due, the null pointer sleeps until a
                // descriptor is ready.
                const auto left = std::max(*wake - Clock::now(), Clock::duration::zero());
                const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
                timeout.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
                timeout.tv_nsec = static_cast<long>(ns % 1'000'000'000);
                timeoutPtr = &timeout;
            }
            const bool flood = flooding.load(std::memory_order_relaxed) && masterFd >= 0;
            // POLLOUT is asked for only while flooding: an idle pty is nearly always writable, and
            // ppoll would return at once each time. After a hang-up only kickFd is polled, so
            // Stop() still gets through.
            pollfd fds[2] = {{kickFd, POLLIN, 0},
                             {masterFd, static_cast<short>(POLLIN | (flood ? POLLOUT : 0)), 0}};
            const nfds_t count = masterFd >= 0 ? 2 : 1;
            if (::ppoll(fds, count, timeoutPtr, nullptr) < 0) {
                continue;
            }
            if (flood && (fds[1].revents & POLLOUT) != 0) {
                static const std::string filler(4096, 'x');
                // Filler bypasses the queue, so it is neither paced nor recorded, and
                // WaitForIdle() does not wait for it.
                const ssize_t n = ::write(masterFd, filler.data(), filler.size());
                if (n > 0) floodBytes.fetch_add(static_cast<uint64_t>(n), std::memory_order_relaxed);
            }
            if ((fds[0].revents & POLLIN) != 0) {
                uint64_t value = 0;
                // Reading resets the count to zero; otherwise kickFd would stay readable and the
                // loop would not sleep.
                [[maybe_unused]] const ssize_t n = ::read(kickFd, &value, sizeof value);
            }
            if (count == 2 && (fds[1].revents & POLLIN) != 0) {
                ReadHost(Clock::now());
            }
        }
    }
};

SimModule::SimModule(SimOptions options) : m_impl(std::make_unique<Impl>()) {
    m_impl->options = std::move(options);
    // Read from the stored options, since the parameter has been moved from.
    m_impl->rateCode = m_impl->options.rateCode;
    m_impl->frequency = m_impl->options.frequency;
    m_impl->flooding.store(m_impl->options.faults.flood, std::memory_order_relaxed);
    if (m_impl->options.plugging.startUnplugged) {
        m_impl->plugged = false;
        m_impl->modulesPlugged = 0;
    }
}

SimModule::~SimModule() { Stop(); }

// A failed start leaves its descriptors open for Stop() or the destructor to close. The slave can
// be opened only after grantpt and unlockpt.
bool SimModule::Start() {
    Impl& impl = *m_impl;
    impl.masterFd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (impl.masterFd < 0 || ::grantpt(impl.masterFd) != 0 || ::unlockpt(impl.masterFd) != 0) {
        return false;
    }
    char name[128] = {};
    if (::ptsname_r(impl.masterFd, name, sizeof name) != 0) {
        return false;
    }
    m_slavePath = name;
    // With no slave open, Linux reports a hang-up on the master and reads fail with EIO, so this
    // descriptor lets the host close and reopen the port freely.
    impl.slaveKeepFd = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (impl.slaveKeepFd < 0) {
        return false;
    }
    // Raw mode is needed because a cooked terminal would echo the module's answers back to it and
    // take EOT (0x04) as end of input. The speed set here does not slow a pty; pacing comes from
    // the due times.
    termios tio{};
    ::tcgetattr(impl.slaveKeepFd, &tio);
    ::cfmakeraw(&tio);
    ::cfsetspeed(&tio, B9600);
    ::tcsetattr(impl.slaveKeepFd, TCSANOW, &tio);
    ::fcntl(impl.masterFd, F_SETFL, ::fcntl(impl.masterFd, F_GETFL) | O_NONBLOCK);
    impl.kickFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (impl.kickFd < 0) {
        return false;
    }
    // Set before the thread starts, because the schedule and hangUpAfterMs both count from it.
    impl.started = Clock::now();
    for (const auto& [ms, plugged] : impl.options.plugging.schedule) {
        impl.plugEvents.emplace_back(impl.started + std::chrono::milliseconds(ms), plugged);
    }
    impl.thread = std::thread([&impl] { impl.Serve(); });
    return true;
}

// Descriptors are closed only after the join, as the thread may still be polling them. A second
// call finds no thread and descriptors of -1, and does nothing.
void SimModule::Stop() {
    Impl& impl = *m_impl;
    if (impl.thread.joinable()) {
        impl.stop.store(true, std::memory_order_release);
        impl.Kick();
        impl.thread.join();
    }
    for (int* fd : {&impl.masterFd, &impl.slaveKeepFd, &impl.kickFd}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

// The bytes wait behind any already queued, and no faults are applied to them. The kick is needed
// because the thread may be asleep without a timeout.
void SimModule::SendRaw(const std::string& bytes) {
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->QueueLocked(bytes, Clock::now());
    }
    m_impl->Kick();
}

void SimModule::HangUp() {
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->hangUpRequested = true;
    }
    m_impl->Kick();
    std::unique_lock lock(m_impl->mutex);
    // The wait gives up after 10 seconds without telling the caller; IsHungUp() shows the outcome.
    m_impl->changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_impl->hungUp; });
}

void SimModule::SetFlood(bool on) {
    m_impl->flooding.store(on, std::memory_order_relaxed);
    // The thread chooses what to poll for before it sleeps, so it must wake to notice the change.
    m_impl->Kick();
}

uint64_t SimModule::FloodBytes() const {
    return m_impl->floodBytes.load(std::memory_order_relaxed);
}

// Needs no kick: the plugged state is looked at when a frame arrives, and a pull only takes bytes
// off the queue.
void SimModule::SetPlugged(bool plugged) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->PlugLocked(plugged);
}

void SimModule::PlugIn(std::string rateCode, std::string frequency) {
    std::lock_guard lock(m_impl->mutex);
    // Pulling first makes the plug-in count as a new module even if one was in. The values are set
    // last because plugging in loads the initial ones, and one lock over it all keeps a frame from
    // being answered in between.
    m_impl->PlugLocked(false);
    m_impl->PlugLocked(true);
    m_impl->rateCode = std::move(rateCode);
    m_impl->frequency = std::move(frequency);
}

bool SimModule::IsPlugged() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->plugged;
}

uint32_t SimModule::ModulesPlugged() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->modulesPlugged;
}

// Returns a copy taken under the lock, so the caller can go through it while the thread adds more.
std::vector<SimRecord> SimModule::Records() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->records;
}

std::vector<std::string> SimModule::ReceivedFrames() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->frames;
}

std::string SimModule::RateCode() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->rateCode;
}

std::string SimModule::Frequency() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->frequency;
}

bool SimModule::IsHungUp() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->hungUp;
}

// Counts all frames since the start, not since the call: after three frames, pass 4 to wait for
// the next.
bool SimModule::WaitForFrames(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_impl->mutex);
    return m_impl->changed.wait_for(lock, timeout,
                                    [&] { return m_impl->frames.size() >= count; });
}

// An empty queue is idle at once, even if a query is still on its way. After WaitForFrames()
// succeeds the answer, if there is one, is already queued, since a frame is counted and answered
// under one lock. Idle means written to the pty, not read by the host.
bool SimModule::WaitForIdle(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_impl->mutex);
    return m_impl->changed.wait_for(lock, timeout, [&] { return m_impl->outgoing.empty(); });
}

}  // namespace orvane::sim
