// What a screen reader says for the controls of the Windows dialog. Called once from the
// dialog's WM_INITDIALOG; user-interface thread.
//
// Windows names an edit or a combo box by the static text just before it in the template,
// which for the port's combo box is a group box's title; and a group box by its padded title.
// Each control listed here answers WM_GETOBJECT with the system's own accessible object for
// it, wrapped to give the name and description below (everything else is the system's):
// the labels' texts for the combo boxes and the edit, "Status" and "Progress", the group boxes'
// titles without their padding, and descriptions that tell the two CLOSE buttons apart. The
// status line is a status bar named "Status" whose value and description are its current text,
// and a polite live region. The texts on screen do not change.
#pragma once

#include <windows.h>

namespace orvane {

void NameControlsForScreenReaders(HWND dialog);

// Tells screen readers that the status line's text changed (value change, live region).
void AnnounceStatusChange(HWND statusLine);

}  // namespace orvane
