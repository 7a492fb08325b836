// The frame envelope's control bytes and the three frame globals.
//
// Every frame, in both directions, is SOH, a printable body, ETX, EOT. The globals live for the
// whole run and are touched on the user-interface thread only:
//   g_strCommand   the last frame built; each exchange builds into it and writes it from it.
//   g_strFrameHead SOH, once InitFrameMarks() has run.
//   g_strFrameTail ETX EOT, once InitFrameMarks() has run.
// The window calls InitFrameMarks() while it initialises, orvanectl at start; the reply rules
// (reply_rules.h) read the two marks from here and need them set.
#pragma once

#include <string>

namespace orvane {

inline constexpr char SOH = '\x01';
inline constexpr char ETX = '\x03';
inline constexpr char EOT = '\x04';

}  // namespace orvane

extern std::string g_strCommand;
extern std::string g_strFrameHead;
extern std::string g_strFrameTail;

namespace orvane {

// Sets g_strFrameHead to SOH and g_strFrameTail to ETX EOT. Idempotent.
void InitFrameMarks();

}  // namespace orvane
