#include "platform/qt/keyboard_filter.h"

#include <QKeyEvent>
#include <QWidget>

#include "platform/event_pump.h"

namespace orvane {

KeyboardFilter::KeyboardFilter(QWidget* dialog, std::vector<Accelerator> accelerators,
                               std::function<void(int)> runCommand,
                               std::function<void()> openSystemMenu)
    : QObject(dialog),
      m_dialog(dialog),
      m_accelerators(std::move(accelerators)),
      m_runCommand(std::move(runCommand)),
      m_openSystemMenu(std::move(openSystemMenu)) {}

bool KeyboardFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || InPacedWait()) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != m_dialog) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Space && modifiers == Qt::AltModifier) {
        m_openSystemMenu();
        return true;
    }
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Space:
            return true;  // discarded: no default button, no cancel, no press
        default:
            break;
    }
    // A key the focused control ignores travels up its parents and the filter sees it at each
    // one; accelerators act once, when it reaches the dialog. (The dialog's controls ignore
    // the accelerator keys, so every accelerator key gets there.)
    if (widget == m_dialog && modifiers == Qt::NoModifier && !key->isAutoRepeat()) {
        for (const Accelerator& accelerator : m_accelerators) {
            if (accelerator.key == key->key()) {
                m_runCommand(accelerator.command);
                return false;
            }
        }
    }
    return false;
}

}  // namespace orvane
