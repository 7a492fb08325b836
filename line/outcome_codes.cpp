/*
 * Tells success codes by exact match; an unknown code counts as failure.
 */
#include "line/outcome_codes.h"

namespace orvane::line {

bool IsSuccessCode(std::string_view code) {
    return code == "read" || code == "verified" || code == "written" ||
           code == "written-unconfirmed";
}

}  // namespace orvane::line
