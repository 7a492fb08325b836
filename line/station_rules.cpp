#include "line/station_rules.h"

#include <algorithm>
#include <utility>

namespace orvane::line {

StationMachine::StationMachine(int modulesWanted, uint64_t now, bool scans)
    : m_stage(StationStage::kNoBridge), m_wanted(modulesWanted), m_nextAt(now), m_scans(scans) {}

std::string StationMachine::Scanned(std::string label) {
    return std::exchange(m_scan, std::move(label));
}

std::string StationMachine::TakeScan() { return std::exchange(m_scan, {}); }

bool StationMachine::WithoutScan(const ReadProbeSeen& seen, uint64_t now) {
    if (!m_scans || !m_scan.empty()) return false;
    m_stage = StationStage::kRemove;
    m_portWatch = seen.portFrame;
    m_values = seen.values;
    m_failed = false;
    m_nextAt = now + (m_portWatch ? kPortWatchEveryMs : kReadWatchPauseMs);
    return true;
}

StationStep StationMachine::Next() const {
    switch (m_stage) {
        case StationStage::kNoBridge: return {StationAction::kOpenPort, m_nextAt};
        case StationStage::kWaiting: return {StationAction::kReadProbe, m_nextAt};
        case StationStage::kProgramming: return {StationAction::kProgram, m_nextAt};
        case StationStage::kRemove:
            return {m_portWatch ? StationAction::kPortProbe : StationAction::kReadProbe,
                    m_nextAt};
        case StationStage::kStopped: break;
    }
    return {StationAction::kStop, m_nextAt};
}

StationNotice StationMachine::PortOpened(uint64_t now) {
    m_stage = StationStage::kWaiting;
    m_nextAt = now;
    return StationNotice::kBridgeOpen;
}

StationNotice StationMachine::PortFailed(uint64_t started, uint64_t now) {
    const bool wasOpen = m_stage != StationStage::kNoBridge;
    m_stage = StationStage::kNoBridge;
    m_portWatch = false;
    m_values.clear();
    m_nextAt = std::max(started + kReopenEveryMs, now);
    return wasOpen ? StationNotice::kBridgeLost : StationNotice::kNone;
}

StationNotice StationMachine::ReadProbeDone(const ReadProbeSeen& seen, uint64_t, uint64_t now) {
    if (m_stage == StationStage::kWaiting) {
        if (!seen.module) {
            m_nextAt = now + kWaitingPauseMs;
            return StationNotice::kNone;
        }
        if (WithoutScan(seen, now)) return StationNotice::kNoScan;
        m_stage = StationStage::kProgramming;
        m_portWatch = seen.portFrame;
        m_found = seen.values;
        m_nextAt = now;
        return StationNotice::kModuleCame;
    }
    if (m_stage != StationStage::kRemove) return StationNotice::kNone;
    if (!seen.module) {
        m_stage = StationStage::kWaiting;
        m_nextAt = now;
        return StationNotice::kModuleGone;
    }
    if (!m_values.empty() && !seen.values.empty() && seen.values != m_values) {
        if (WithoutScan(seen, now)) return StationNotice::kNoScan;
        m_stage = StationStage::kProgramming;
        m_portWatch = seen.portFrame;
        m_found = seen.values;
        m_nextAt = now;
        return StationNotice::kOtherModule;
    }
    if (m_values.empty()) m_values = seen.values;
    m_nextAt = now + kReadWatchPauseMs;
    if (m_failed && !m_stillInSaid) {
        m_stillInSaid = true;
        return StationNotice::kStillIn;
    }
    return StationNotice::kNone;
}

StationNotice StationMachine::PortProbeDone(bool wholeFrame, uint64_t started, uint64_t now) {
    if (m_stage != StationStage::kRemove) return StationNotice::kNone;
    if (!wholeFrame) {  // it had answered every PORT?: it has been pulled
        m_stage = StationStage::kWaiting;
        m_nextAt = now;
        return StationNotice::kModuleGone;
    }
    m_nextAt = std::max(started + kPortWatchEveryMs, now);
    if (m_failed && !m_stillInSaid) {
        m_stillInSaid = true;
        return StationNotice::kStillIn;
    }
    return StationNotice::kNone;
}

void StationMachine::ProgramDone(bool ok, const std::string& values, uint64_t now) {
    ++m_modules;
    m_failed = !ok;
    m_values = values;
    m_stillInSaid = false;
    m_nextAt = now;
    m_stage = m_wanted > 0 && m_modules >= m_wanted ? StationStage::kStopped
                                                    : StationStage::kRemove;
}

std::string ValuesAfterJob(const std::string& found, bool c7Sent, const std::string& readBack) {
    if (!readBack.empty()) return readBack;
    return c7Sent ? std::string() : found;
}

bool ReadBackVouches(bool watchedWithPortQuery, bool readBackPortFrame) {
    return !watchedWithPortQuery || readBackPortFrame;
}

}  // namespace orvane::line
