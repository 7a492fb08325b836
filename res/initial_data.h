// The initial data of dialog 102: its combo boxes' items, added when the dialog is created.
// Plain data, for both windows.
#pragma once

#include <string_view>
#include <vector>

namespace orvane {

// "COM1".."COM50", in ascending order.
const std::vector<std::string_view>& PortComboItems();
// "512", then "1200".
const std::vector<std::string_view>& BaudComboItems();

}  // namespace orvane
