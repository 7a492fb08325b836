// The dialog's own system menu. On Linux the window manager owns the title bar's menu, so the
// dialog shows this one on a right-click on its background and on Alt+Space: minimise,
// close, a separator, then the entries the dialog appends. Each entry sends its command code
// to the dialog's WM_SYSCOMMAND handler. User-interface thread only.
#pragma once

#include <QString>
#include <functional>
#include <vector>

class QPoint;
class QWidget;

namespace orvane {

class SystemMenu {
public:
    explicit SystemMenu(std::function<void(unsigned)> sysCommand);

    void AppendSeparator();
    void AppendItem(unsigned command, const QString& text);

    // Shows the menu at `globalPos` and runs the chosen command; returns when it is closed.
    void Popup(QWidget* owner, const QPoint& globalPos);

private:
    struct Item {
        unsigned command;  // 0 for a separator
        QString text;
    };
    std::function<void(unsigned)> m_sysCommand;
    std::vector<Item> m_items;
};

}  // namespace orvane
