#include "platform/qt/keyboard_filter.h"

#include <QKeyEvent>
#include <QWidget>

#include "platform/event_pump.h"

namespace orvane {
namespace {

bool IsDiscardedKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ||
           key == Qt::Key_Space;
}

}  // namespace

KeyboardFilter::KeyboardFilter(QWidget* dialog, std::vector<Accelerator> accelerators,
                               std::function<void(int)> runCommand,
                               std::function<void()> openSystemMenu)
    : QObject(dialog),
      m_dialog(dialog),
      m_accelerators(std::move(accelerators)),
      m_runCommand(std::move(runCommand)),
      m_openSystemMenu(std::move(openSystemMenu)) {}

bool KeyboardFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != m_dialog) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const bool altSpace = key->key() == Qt::Key_Space && modifiers == Qt::AltModifier;
    if (InPacedWait()) {
        // During a wait the focus sits on whatever the disabled READ or WRITE passed it to
        // (the dialog's CLOSE, say): Enter, Escape and Space are discarded there too, and
        // every other key goes on as a plain key, accelerators included.
        return IsDiscardedKey(key->key()) && !altSpace;
    }
    if (altSpace) {
        m_openSystemMenu();
        return true;
    }
    if (IsDiscardedKey(key->key())) {
        return true;  // no default button, no cancel, no press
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
