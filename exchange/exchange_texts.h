// The status-line texts of the two exchanges. The twins differ on purpose: each exchange
// shows its own wording.
#pragma once

#include <string_view>

namespace orvane {

// READ
inline constexpr std::string_view kReadNoReply = "<!> Please confirm 'Zuv";
inline constexpr std::string_view kReadNotModule = "<!> Not a RF Moudle";
inline constexpr std::string_view kReadNoData = "<!> Data Error";

// WRITE
inline constexpr std::string_view kWriteRefused = "<!> Data error";
inline constexpr std::string_view kWriteNotReady = "<!> Please confirm 'Zuv'";
inline constexpr std::string_view kWriteSuccess = "success";
inline constexpr std::string_view kWriteNotConfirmed = "<!> Failed to Receive success";

}  // namespace orvane
