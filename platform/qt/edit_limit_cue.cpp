/*
 * Beeps from an event filter when a printable key meets a full edit, and leaves the key to the
 * edit. The filter sees the key first, so it judges the text as it stood before the keystroke.
 */
#include "platform/qt/edit_limit_cue.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace orvane {
namespace {

std::function<void()>& BeepOverride() {
    static std::function<void()> beep;
    return beep;
}

class EditLimitCue : public QObject {
public:
    explicit EditLimitCue(QLineEdit* edit) : QObject(edit), m_edit(edit) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_edit && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Arrow keys carry no text and Backspace carries a control character, so neither
            // counts as typing.
            const bool typesText = !key->text().isEmpty() && key->text().at(0).isPrint() &&
                                   (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0;
            // A selection makes room: with a limit of 4 and "1234" in the box, typing 5 beeps, but
            // not while "34" is selected.
            if (typesText && !m_edit->isReadOnly() && !m_edit->hasSelectedText() &&
                m_edit->text().size() >= m_edit->maxLength()) {
                Beep();
            }
        }
        return false;  // the edit handles (and refuses) the key itself
    }

private:
    QLineEdit* m_edit;
};

}  // namespace

void InstallEditLimitCue(QLineEdit* edit) { edit->installEventFilter(new EditLimitCue(edit)); }

void Beep() {
    if (BeepOverride()) {
        BeepOverride()();
    } else {
        QApplication::beep();
    }
}

void SetBeepForTest(std::function<void()> beep) { BeepOverride() = std::move(beep); }

}  // namespace orvane
