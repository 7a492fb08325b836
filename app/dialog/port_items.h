// The port list's items beyond the template's COM1 to COM50: each present port above COM50
// (a bench PC that has seen many bridges gives a new one COM57), in number order, after them.
// Pure; any thread.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "serial/port_names.h"

namespace orvane {

inline constexpr int kLastListedPort = 50;

inline std::vector<std::string> PortItemsAboveTheList(const std::vector<PortMapping>& present) {
    std::vector<int> numbers;
    for (const PortMapping& port : present) {
        const std::string& name = port.name;
        if (name.size() < 4 || name.compare(0, 3, "COM") != 0 ||
            name.find_first_not_of("0123456789", 3) != std::string::npos || name.size() > 6) {
            continue;
        }
        const int number = std::stoi(name.substr(3));
        if (number > kLastListedPort) numbers.push_back(number);
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    std::vector<std::string> items;
    items.reserve(numbers.size());
    for (const int number : numbers) items.push_back("COM" + std::to_string(number));
    return items;
}

}  // namespace orvane
