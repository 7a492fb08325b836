// The program's message boxes: warning icon, one OK button, the application's name (the
// executable's file name without extension) as caption. User-interface thread only.
#pragma once

#include <QPointer>
#include <QString>
#include <functional>

class QMessageBox;
class QWidget;

namespace orvane {

// Modal: returns when the user closes it. With a parent it blocks that window alone (and is
// centred over it), so that a modeless box of the program stays usable beside it; without
// one it blocks the whole program.
void ShowMessageBox(QWidget* parent, const QString& text);

// Modeless, with no owner: shows the box and returns at once; `onClosed` runs once the user
// has closed it. The box deletes itself when closed; deleting it otherwise (through the
// returned pointer) does not run `onClosed`.
QPointer<QMessageBox> ShowModelessMessageBox(const QString& text, std::function<void()> onClosed);

}  // namespace orvane
