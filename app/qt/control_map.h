// The control map: where each control of the main dialog sits on the screen, for tools that
// drive the window from outside with a real pointer (the smoke test on a real X server).
// User-interface thread, once the dialog is shown.
#pragma once

#include <QString>

namespace orvane {

class QtDialogWindow;

// Writes one line per control with an id, in template order: "<id> <x> <y> <w> <h>", the
// control's rectangle in screen pixels. Returns false when the file cannot be written.
bool WriteControlMap(const QtDialogWindow& dialog, const QString& path);

}  // namespace orvane
