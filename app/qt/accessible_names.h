// What a screen reader says for each control of the main dialog. Called once by
// QtDialogWindow's constructor, after the controls are built; user-interface thread.
//
// - A static label names the input control just to its right on the same row, as the
//   template lays them out ("comport", "baud-rate", "Frequency"): it becomes that control's
//   buddy, so that the control is "labelled by" it, and the edit takes its text as its name.
// - The status line is a status bar named "Status" whose text is heard as it changes
//   (status_line_accessible.h); the progress bar is named "Progress".
// - A group box is named by its title without the template's padding ("Setting").
// - The two buttons that both read CLOSE keep that name, with descriptions that tell them
//   apart: the port's and the window's.
// The texts on screen do not change.
#pragma once

#include <QWidget>

#include "platform/qt/dialog_builder.h"

namespace orvane {

void NameControlsForScreenReaders(QWidget& dialog, const DialogControls& controls);

}  // namespace orvane
