// The cue a Windows edit control gives when a keystroke is refused because its text is at the
// length limit: the system beep. QLineEdit drops such a key without a sign, so a technician
// typing over a full box would believe the new value is in it.
//
// InstallEditLimitCue: user-interface thread; the filter lives as long as the edit. A key
// with text (no Ctrl or Alt) that reaches the edit while it holds maxLength() characters and
// nothing is selected calls Beep(). Beep() is QApplication::beep(), or, in tests, what
// SetBeepForTest gave (empty: the system's beep again).
#pragma once

#include <functional>

class QLineEdit;

namespace orvane {

void InstallEditLimitCue(QLineEdit* edit);
void Beep();
void SetBeepForTest(std::function<void()> beep);

}  // namespace orvane
