/*
 * Each item list is built on the first call and returned by reference from then on.
 */
#include "res/initial_data.h"

#include <string>

namespace orvane {

const std::vector<std::string_view>& PortComboItems() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (int n = 1; n <= 50; ++n) v.push_back("COM" + std::to_string(n));
        return v;
    }();
    // These views point into the strings of `names`, so that vector must stay static and
    // unchanged.
    static const std::vector<std::string_view> items(names.begin(), names.end());
    return items;
}

const std::vector<std::string_view>& BaudComboItems() {
    static const std::vector<std::string_view> items = {"512", "1200"};
    return items;
}

}  // namespace orvane
