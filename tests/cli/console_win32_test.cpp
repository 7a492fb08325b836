// orvanectl.exe's console input mode: QuickEdit off, every other flag as it was, and the
// extended flags set so that the change takes (SetConsoleMode's documentation).
#include <windows.h>

#include <gtest/gtest.h>

#include "tools/cli/win32/console_modes.h"

namespace orvane::cli {
namespace {

TEST(ConsoleModes, QuickEditOffEverythingElseKept) {
    const DWORD usual = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                        ENABLE_MOUSE_INPUT | ENABLE_INSERT_MODE | ENABLE_QUICK_EDIT_MODE |
                        ENABLE_EXTENDED_FLAGS;
    const DWORD held = InputModeWithoutQuickEdit(usual);
    EXPECT_EQ(held & ENABLE_QUICK_EDIT_MODE, 0u);
    EXPECT_NE(held & ENABLE_EXTENDED_FLAGS, 0u);
    EXPECT_EQ(held | ENABLE_QUICK_EDIT_MODE, usual);
    // A console that reported no extended flags gets them, or the change would not take.
    EXPECT_EQ(InputModeWithoutQuickEdit(ENABLE_PROCESSED_INPUT | ENABLE_QUICK_EDIT_MODE),
              DWORD{ENABLE_PROCESSED_INPUT | ENABLE_EXTENDED_FLAGS});
    EXPECT_EQ(InputModeWithoutQuickEdit(0), DWORD{ENABLE_EXTENDED_FLAGS});
}

}  // namespace
}  // namespace orvane::cli
