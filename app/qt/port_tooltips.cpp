#include "app/qt/port_tooltips.h"

#include <QComboBox>
#include <QEvent>
#include <map>

#include "serial/port_names.h"

namespace orvane {
namespace {

class TooltipRefresher : public QObject {
public:
    explicit TooltipRefresher(QComboBox* combo) : QObject(combo), m_combo(combo) {}
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::KeyPress:
            case QEvent::ToolTip:
                RefreshPortTooltips(m_combo);
                break;
            default:
                break;
        }
        return false;
    }

private:
    QComboBox* m_combo;
};

}  // namespace

void RefreshPortTooltips(QComboBox* combo) {
    std::map<QString, QString> tips;
    for (const PortMapping& m : ListPortMappings()) {
        QString tip = QString::fromStdString(m.devicePath);
        if (m.overridden) tip += QStringLiteral(" (ORVANE_%1)").arg(QString::fromStdString(m.name));
        if (!m.description.empty()) tip += QStringLiteral("\n") + QString::fromStdString(m.description);
        tips[QString::fromStdString(m.name)] = tip;
    }
    for (int i = 0; i < combo->count(); ++i) {
        const auto it = tips.find(combo->itemText(i));
        combo->setItemData(i, it == tips.end() ? QStringLiteral("no device") : it->second,
                           Qt::ToolTipRole);
    }
    combo->setToolTip(combo->itemData(combo->currentIndex(), Qt::ToolTipRole).toString());
}

void InstallPortTooltips(QComboBox* combo) {
    combo->installEventFilter(new TooltipRefresher(combo));
}

}  // namespace orvane
