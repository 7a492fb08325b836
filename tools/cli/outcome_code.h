// An operation's outcome code (line/outcome_codes.h says what each one means), from what its
// exchanges found. Pure functions; any thread.
#pragma once

#include <string_view>

#include "tools/cli/port_job.h"

namespace orvane::cli {

std::string_view OutcomeCode(const JobResult& job);

// The code of a READ's result (also used for a read-back and a read before a WRITE).
std::string_view ReadOutcomeCode(const ReadResult& read, bool complete);

}  // namespace orvane::cli
