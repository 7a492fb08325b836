// The one rule for COM names, on every platform and in every tool (the port list, --port, a
// plan, doctor, the ORVANE_COM<n> mapping): "COM" in any case followed by a number from 1 to
// 255 written without a leading zero ("COM3", "com57", "Com255"). Pure; safe on any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The highest COM number Windows gives a port, and so the highest any tool takes.
inline constexpr int kComNumberMax = 255;

// The number of a COM name, nullopt for anything else ("COM0", "COM01", "COM256", "COM",
// "ttyS0", "COM3 ").
std::optional<int> ComNameNumber(std::string_view name);

// The name as the programs show it: "com57" -> "COM57". Anything that is not a COM name is
// returned as it is.
std::string CanonicalComName(std::string_view name);

}  // namespace orvane
