#include "app/qt/port_tooltips.h"

#include <QComboBox>
#include <QEvent>
#include <QTextDocument>
#include <map>

#include "platform/printable_text.h"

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

QString PortTooltip(const PortMapping& m) {
    // The path and the description come from the system and the device: their control bytes
    // are escaped, and the tip is handed over as rich text made from plain text, so that a
    // device string that looks like markup shows as it is.
    std::string tip = EscapeControlBytes(m.devicePath);
    if (m.overridden) tip += " (ORVANE_" + m.name + ")";
    if (!m.description.empty()) tip += "\n" + EscapeControlBytes(m.description);
    return Qt::convertFromPlainText(QString::fromLatin1(tip.data(), static_cast<qsizetype>(tip.size())),
                                    Qt::WhiteSpacePre);
}

void RefreshPortTooltips(QComboBox* combo) {
    std::map<QString, QString> tips;
    for (const PortMapping& m : ListPortMappings()) {
        tips[QString::fromStdString(m.name)] = PortTooltip(m);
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
