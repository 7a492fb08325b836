#include "platform/qt/template_style.h"

#include <QApplication>
#include <QProxyStyle>
#include <QWidget>

namespace orvane {
namespace {

class TemplateProxyStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ComboBox_Popup) {
            return 0;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_ProgressBarChunkWidth) {
            // 1,048,576 pixels, so the whole bar lies within a single chunk and a value change
            // never crosses into another.
            return 1 << 20;
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QStyle* SharedTemplateStyle() {
    // Made once and kept: widgets that were given it refer to it until the program ends.
    static QStyle* const style = new TemplateProxyStyle;
    return style;
}

}  // namespace

void UseTemplateStyleForApplication() { QApplication::setStyle(new TemplateProxyStyle); }

void ApplyTemplateStyle(QWidget& widget) {
    if (dynamic_cast<const TemplateProxyStyle*>(widget.style()) == nullptr) {
        widget.setStyle(SharedTemplateStyle());
    }
}

}  // namespace orvane
