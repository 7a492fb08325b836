// The id that every line of one orvanectl command shares (its record lines, its --json
// output, its workers' lines): 32 lower-case hex digits from the system's random source.
// Any thread.
#pragma once

#include <string>

namespace orvane::cli {

std::string NewRunId();

}  // namespace orvane::cli
