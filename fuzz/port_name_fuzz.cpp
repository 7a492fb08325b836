// Fuzzes the port names a user types (--port, a plan's port column, ORVANE_COM<n>): the COM
// name rule and the check of --port. A COM name's number and its shown spelling agree, the
// shown spelling is a COM name of the same number, and --port takes every COM name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "line/port_argument.h"
#include "serial/com_name.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    const auto number = orvane::ComNameNumber(name);
    const std::string shown = orvane::CanonicalComName(name);
    const std::string problem = orvane::line::PortArgumentProblem(name);
    if (number) {
        Require(*number >= 1 && *number <= orvane::kComNumberMax);
        Require(shown == "COM" + std::to_string(*number));
        Require(orvane::ComNameNumber(shown) == number);
        Require(problem.empty());
    } else {
        Require(shown == name);
        Require(!problem.empty() || (!name.empty() && name[0] == '/') ||
                name.rfind("\\\\.\\", 0) == 0);
    }
    return 0;
}
