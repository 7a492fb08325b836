/*
 * Defines the frame globals, which start empty until InitFrameMarks assigns the two marks.
 */
#include "protocol/frame_marks.h"

std::string g_strCommand;
std::string g_strFrameHead;
std::string g_strFrameTail;

namespace orvane {

void InitFrameMarks() {
    g_strFrameHead = std::string(1, SOH);
    g_strFrameTail = std::string{ETX, EOT};
}

}  // namespace orvane
