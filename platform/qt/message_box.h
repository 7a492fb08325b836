// The program's message box: modal, warning icon, one OK button, the application's name (the
// executable's file name without extension) as caption. Returns when the user closes it.
// User-interface thread only.
#pragma once

#include <QString>

class QWidget;

namespace orvane {

void ShowMessageBox(QWidget* parent, const QString& text);

}  // namespace orvane
