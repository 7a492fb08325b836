// The status line as a screen reader meets it: a status bar named "Status" whose text (the
// Text interface over AT-SPI) and description are the line's text, and that reports every
// change of its text as removed and inserted text (AT-SPI object:text-changed), so that the
// outcome of READ or WRITE is heard without moving to the line. Qt asks the factory for the
// line's interface; AnnounceStatus is called by the window after it set a new text.
// User-interface thread.
#pragma once

#include <QString>

class QLabel;

namespace orvane {

// Makes `statusLine` use the status line's accessible interface (once per program; the label
// is told apart by its object name).
void MakeStatusLineAccessible(QLabel& statusLine);

// Reports that the line's text went from `before` to its current text.
void AnnounceStatus(QLabel& statusLine, const QString& before);

}  // namespace orvane
