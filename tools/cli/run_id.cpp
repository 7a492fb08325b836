/*
 * Joins four random 32-bit values into the id; %08x keeps leading zeros, so 4 x 8 = 32 digits.
 */
#include "tools/cli/run_id.h"

#include <cstdio>
#include <random>

namespace orvane::cli {

std::string NewRunId() {
    std::random_device source;
    std::string id;
    char part[12];
    for (int i = 0; i < 4; ++i) {
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(source()));
        id += part;
    }
    return id;
}

}  // namespace orvane::cli
