// Closes the boxes a test provokes and records them: every few milliseconds it looks for the
// application's active modal widget, or else a modeless message box that is up, and, when
// there is one it has not handled yet, records its kind and text, runs the test's hook, then
// clicks its first button through its window, as a person would.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <vector>

#include "tests/window/window_input.h"

namespace orvane::test {

struct SeenBox {
    QString objectName;  // "aboutBox" for the about box, "" for message boxes
    QString title;
    QString text;        // the message box text
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool modal = true;
    QPointer<QDialog> widget;  // the box itself, while it exists
    Qt::WindowFlags flags;     // what it asks of the window manager
};

class ModalCloser : public QObject {
public:
    ModalCloser() {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] { Poll(); });
        m_timer.start();
    }

    std::vector<SeenBox> boxes;
    // Texts of every popup menu seen; `menuChoice` (an action's data) is triggered in it.
    std::vector<QStringList> menus;
    unsigned menuChoice = 0;
    // Runs while the box is up, before it is closed.
    std::function<void(const SeenBox&)> whileOpen;
    // The most boxes that were up at once (a box opened while the hook of another runs counts).
    int maxDepth = 0;

private:
    void Poll() {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            QStringList texts;
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
                if (!action->isSeparator() && action->data().toUInt() == menuChoice) chosen = action;
            }
            menus.push_back(texts);
            if (chosen != nullptr) {
                ClickAtPoint(menu, menu->actionGeometry(chosen).center());
            } else {
                menu->close();
            }
            return;
        }
        QPointer<QDialog> box = NextBox();
        if (box == nullptr) return;
        m_handling.insert(box.data());
        maxDepth = std::max(maxDepth, static_cast<int>(m_handling.size()));
        // Handled from a timer of its own, so that this one keeps polling while the hook runs
        // (a box that opens while the hook waits is handled too).
        QTimer::singleShot(0, this, [this, box, key = box.data()] { Handle(box, key); });
    }

    void Handle(QPointer<QDialog> box, QDialog* key) {
        if (box == nullptr) {
            m_handling.remove(key);
            return;
        }
        SeenBox seen{box->objectName(), box->windowTitle(), {}, QMessageBox::NoIcon,
                     box->isModal(), box, box->windowFlags()};
        if (auto* message = qobject_cast<QMessageBox*>(box.data())) {
            seen.text = message->text();
            seen.icon = message->icon();
        }
        boxes.push_back(seen);
        if (whileOpen) whileOpen(seen);
        if (box != nullptr && box->isVisible()) {
            QPushButton* button = box->findChild<QPushButton*>();
            if (button != nullptr && button->isVisible()) {
                ClickAt(button);
            } else {
                box->accept();
            }
        }
        m_handling.remove(key);
    }

    // The active modal box, or else a modeless message box that is up; one not handled yet.
    QDialog* NextBox() const {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (modal != nullptr) return m_handling.contains(modal) ? nullptr : modal;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(window);
            if (box != nullptr && box->isVisible() && !m_handling.contains(box)) return box;
        }
        return nullptr;
    }

    QTimer m_timer;
    QSet<QDialog*> m_handling;  // the boxes up now, outermost first
};

}  // namespace orvane::test
