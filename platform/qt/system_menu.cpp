/*
 * Keeps a list of entries and builds a fresh menu from it at each popup, so entries appended later
 * appear the next time.
 */
#include "platform/qt/system_menu.h"

#include <QMenu>
#include <QWidget>

#include "res/resource_ids.h"

namespace orvane {

SystemMenu::SystemMenu(std::function<void(unsigned)> sysCommand)
    : m_sysCommand(std::move(sysCommand)) {
    m_items.push_back({SC_MINIMIZE, QStringLiteral("Mi&nimize")});
    // Qt shows the text after the tab in the shortcut column; it registers no shortcut.
    m_items.push_back({SC_CLOSE, QStringLiteral("&Close\tAlt+F4")});
}

void SystemMenu::AppendSeparator() { m_items.push_back({0, {}}); }

void SystemMenu::AppendItem(unsigned command, const QString& text) {
    m_items.push_back({command, text});
}

void SystemMenu::Popup(QWidget* owner, const QPoint& globalPos) {
    QMenu menu(owner);
    menu.setObjectName(QStringLiteral("systemMenu"));
    for (const Item& item : m_items) {
        if (item.command == 0) {
            menu.addSeparator();
        } else {
            QAction* action = menu.addAction(item.text);
            action->setData(item.command);
        }
    }
    // Null when the menu is dismissed without a choice, and then no command runs.
    if (QAction* chosen = menu.exec(globalPos)) {
        m_sysCommand(chosen->data().toUInt());
    }
}

}  // namespace orvane
