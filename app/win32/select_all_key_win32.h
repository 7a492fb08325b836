// Ctrl+A selects the whole text of a classic edit control, as it does in the Linux window's
// edit (the classic control has no select-all key): so "select the old value, type the new
// one" works in the frequency box on Windows too. UI thread.
#pragma once

#include <windows.h>

namespace orvane {

void GiveSelectAllKey(HWND edit);

// The character TranslateMessage makes of Ctrl+A. Pure.
constexpr bool IsSelectAllChar(WPARAM character) { return character == 0x01; }

}  // namespace orvane
