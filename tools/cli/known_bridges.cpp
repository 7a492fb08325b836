/*
 * Looks up a USB vendor and product id pair in a table fixed at build time; both ids must match
 * within the same entry.
 */
#include "tools/cli/known_bridges.h"

#include <algorithm>
#include <cctype>

namespace orvane::cli {
namespace {

struct BridgeIds {
    std::string_view vendor;
    std::string_view product;
};

// Made by the build from packaging/60-orvane.rules.
constexpr BridgeIds kKnownBridges[] = {
#include "tools/cli/known_bridge_ids.inc"
};

// Sizes are compared first because std::equal reads as many characters of b as a has. "EA60"
// equals "ea60", while "0xEA60" differs.
bool SameHex(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

bool IsKnownBridge(std::string_view vendorId, std::string_view productId) {
    return std::any_of(std::begin(kKnownBridges), std::end(kKnownBridges),
                       [&](const BridgeIds& ids) {
                           return SameHex(ids.vendor, vendorId) && SameHex(ids.product, productId);
                       });
}

}  // namespace orvane::cli
