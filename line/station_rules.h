// A station's decisions for one bridge, as a state machine on a clock it is given
// (milliseconds, any origin): when to open the port again, when to look for a module and how,
// when a module has come, when it has gone, and when a read-back can vouch for the module that
// was written. It does no I/O and keeps no time of its own: tools/cli/station.cpp does what
// Next() says and reports what it saw; the tests run it on a counted clock. Pure; one thread.
//
// Only what the protocol defines decides. A module is there when a READ exchange's reply
// passes the head and header checks (a "READ probe": PORT?, its wait, READ, its wait, as the
// window's READ). What a module does with PORT? is the module's own: only a module that
// answered PORT? with a whole frame during the READ probe that found it is then watched with
// PORT? alone (a "PORT probe": PORT?, and its answer looked for through the same wait), and
// only for that module does a PORT? left unanswered mean that it has gone. Any other module is
// watched with READ probes, and a READ probe whose values differ from the module's own shows
// that another module has taken its place.
//
//   no bridge   open the port once a second until it opens
//   waiting     a READ probe, a pause, the next ... until one finds a module: program it
//   programming the caller runs WRITE and the read-back, then reports the outcome
//   remove      watch the module until it goes (a PORT probe left unanswered, or a READ probe
//               without a module), then wait again; a READ probe that finds other values than
//               the watched module's shows another module (program it). A module that failed
//               is never programmed again before it has gone
//   stopped     --modules N reached
//
// With scans (--scan), a module is programmed only when a label was scanned for it before it
// came: the label goes with it (TakeScan) and a later scan is for the next module. A module
// that came without a scan is not programmed: it is watched until it goes, as a failed one.
// A scan that comes while another waits replaces it (the first was not followed by a module).
#pragma once

#include <cstdint>
#include <string>

namespace orvane::line {

// How long a PORT probe looks for the answer: the wait a READ gives PORT?, in ticks.
inline constexpr uint64_t kPortProbeTicks = 30;
// How often a closed port is tried again, from the start of one try to the next.
inline constexpr uint64_t kReopenEveryMs = 1000;
// The pause after a READ probe that found no module, before the next.
inline constexpr uint64_t kWaitingPauseMs = 500;
// How often a module that answers PORT? is asked, from the start of one probe to the next.
inline constexpr uint64_t kPortWatchEveryMs = 200;
// The pause after a READ probe that watches a module that does not answer PORT?.
inline constexpr uint64_t kReadWatchPauseMs = 250;
// How long a module must be out for a station to see it go, for the two kinds of watch: a
// probe's frame then meets the empty bridge (the PORT probes' period and a frame's time on
// the line; a READ frame every two READ stages and the pause). Said to the operator: a swap
// quicker than this is taken for the module before, unless (READ watch) the next module holds
// other values.
inline constexpr uint64_t kPortWatchSeesOutMs = 250;
inline constexpr uint64_t kReadWatchSeesOutMs = 1400;

enum class StationStage { kNoBridge, kWaiting, kProgramming, kRemove, kStopped };
enum class StationAction { kOpenPort, kReadProbe, kPortProbe, kProgram, kStop };

struct StationStep {
    StationAction action;
    uint64_t atMs;  // not before this moment
};

// What a READ probe saw.
struct ReadProbeSeen {
    bool module = false;     // its reply passed the head and header checks
    bool portFrame = false;  // its PORT? wait collected a whole frame (SOH ... ETX EOT)
    std::string values;      // the data-rate code and frequency read, "" when not whole
};

// What changed, for the operator's screen.
enum class StationNotice {
    kNone,
    kBridgeOpen,   // the port opened: waiting for a module
    kBridgeLost,   // the port does not open (or went): trying again
    kModuleCame,   // a module is there: programming
    kModuleGone,   // the module went: waiting for the next
    kOtherModule,  // another module took the watched one's place: programming it
    kStillIn,      // a failed module still answers: it waits to be pulled
    kNoScan,       // a module came without a scan: not programmed; it waits to be pulled
};

class StationMachine {
public:
    // `modulesWanted`: stop after this many modules (0: never). `now`: the clock at start.
    // `scans`: a module is programmed only after its label was scanned.
    StationMachine(int modulesWanted, uint64_t now, bool scans = false);

    StationStage Stage() const { return m_stage; }
    StationStep Next() const;
    // How many modules have been programmed (or tried).
    int Modules() const { return m_modules; }
    // The module under watch answers PORT? (it showed it during the READ probe that found it).
    bool WatchesWithPortQuery() const { return m_portWatch; }

    // The port opened, or an open failed or the port went (the bridge pulled out).
    StationNotice PortOpened(uint64_t now);
    StationNotice PortFailed(uint64_t started, uint64_t now);
    // A probe ran from `started` to `now`. For a PORT probe, `wholeFrame`: a whole frame came.
    StationNotice ReadProbeDone(const ReadProbeSeen& seen, uint64_t started, uint64_t now);
    StationNotice PortProbeDone(bool wholeFrame, uint64_t started, uint64_t now);
    // The module was programmed (ok) or not; `values` is what it is known to hold now
    // (ValuesAfterJob), "" when that is not known.
    void ProgramDone(bool ok, const std::string& values, uint64_t now);
    // The values the module found by the last READ probe held.
    const std::string& ValuesFound() const { return m_found; }

    // A label was scanned for the next module; returns the one it replaced ("" when none).
    std::string Scanned(std::string label);
    // The label waiting for the next module ("" when none).
    const std::string& PendingScan() const { return m_scan; }
    // When the caller programs (kProgram): the label that goes with the module, taken.
    std::string TakeScan();

private:
    // With scans and none waiting: the module that `seen` found is watched, not programmed.
    bool WithoutScan(const ReadProbeSeen& seen, uint64_t now);

    StationStage m_stage;
    int m_wanted;
    int m_modules = 0;
    uint64_t m_nextAt;
    bool m_portWatch = false;     // the module answers PORT?: watched with PORT probes
    bool m_failed = false;        // the module under watch failed
    bool m_stillInSaid = false;   // kStillIn was said for the module under watch
    bool m_scans;                 // a module needs a scan to be programmed
    std::string m_scan;           // the label scanned for the next module
    std::string m_values;         // what the module under watch holds, as last read
    std::string m_found;          // what the module was found with
};

// What a module is known to hold after its job: the read-back's values when they came whole;
// else, when C7 never went out, what it was found with; else nothing known ("").
std::string ValuesAfterJob(const std::string& found, bool c7Sent, const std::string& readBack);

// Whether a station's read-back vouches for the module that was written: a module watched
// with PORT? must have answered the PORT? that opens its read-back; a missed PORT? is a gap in
// its answers, in which it may have been swapped. A module that does not answer PORT? shows
// nothing more than its READ reply.
bool ReadBackVouches(bool watchedWithPortQuery, bool readBackPortFrame);

}  // namespace orvane::line
