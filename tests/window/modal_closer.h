// Closes the modal boxes a test provokes and records them: every few milliseconds it looks for
// the application's active modal widget and, when there is one it has not handled yet, records
// its kind and text, runs the test's hook, then clicks its first button through its window, as
// a person would.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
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
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (modal == nullptr || m_handling.contains(modal)) return;
        m_handling.insert(modal);
        maxDepth = std::max(maxDepth, static_cast<int>(m_handling.size()));
        SeenBox seen{modal->objectName(), modal->windowTitle(), {}, QMessageBox::NoIcon};
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen.text = box->text();
            seen.icon = box->icon();
        }
        boxes.push_back(seen);
        if (whileOpen) whileOpen(seen);
        if (modal->isVisible()) {
            QPushButton* button = modal->findChild<QPushButton*>();
            if (button != nullptr && button->isVisible()) {
                ClickAt(button);
            } else {
                modal->accept();
            }
        }
        m_handling.remove(modal);
    }

    QTimer m_timer;
    QSet<QDialog*> m_handling;  // the boxes up now, outermost first
};

}  // namespace orvane::test
