// The dialog's keyboard pre-processing:
//   Enter, Escape and Space key presses are discarded, always;
//   in the dialog's own modal loop only (not during a paced wait, where every other key
//   reaches the focused control as a plain key): an accelerator key runs its command (once,
//   when the key reaches the dialog), and Alt+Space opens the dialog's system menu.
// Installed on the application; it looks only at keys for the dialog and its controls.
// User-interface thread only.
#pragma once

#include <QObject>
#include <functional>
#include <vector>

#include "res/template_types.h"

class QWidget;

namespace orvane {

class KeyboardFilter : public QObject {
public:
    // `runCommand` is called with an accelerator's command id; `openSystemMenu` on Alt+Space.
    KeyboardFilter(QWidget* dialog, std::vector<Accelerator> accelerators,
                   std::function<void(int)> runCommand, std::function<void()> openSystemMenu);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_dialog;
    std::vector<Accelerator> m_accelerators;
    std::function<void(int)> m_runCommand;
    std::function<void()> m_openSystemMenu;
};

}  // namespace orvane
