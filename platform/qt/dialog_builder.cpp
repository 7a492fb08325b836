#include "platform/qt/dialog_builder.h"

#include "platform/qt/smooth_progress_bar.h"
#include "platform/qt/template_style.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

namespace orvane {
namespace {

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QLabel* MakeLabel(QWidget* parent, std::string_view text, Qt::Alignment alignment) {
    auto* label = new QLabel(Text(text), parent);
    label->setAlignment(alignment | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QWidget* MakeControl(QDialog& dialog, const ControlTemplate& c) {
    switch (c.kind) {
        case ControlKind::kPushButton:
        case ControlKind::kDefPushButton: {
            auto* button = new QPushButton(Text(c.text), &dialog);
            // Enter never presses a button here: the dialog has no default-button path.
            button->setAutoDefault(false);
            button->setDefault(false);
            return button;
        }
        case ControlKind::kGroupBox:
            return new QGroupBox(Text(c.text), &dialog);  // made transparent below
        case ControlKind::kComboList: {
            auto* combo = new QComboBox(&dialog);
            combo->setEditable(false);
            return combo;
        }
        case ControlKind::kStaticLeft:
            return MakeLabel(&dialog, c.text, Qt::AlignLeft);
        case ControlKind::kStaticCenter:
            return MakeLabel(&dialog, c.text, Qt::AlignHCenter);
        case ControlKind::kStaticRight:
            return MakeLabel(&dialog, c.text, Qt::AlignRight);
        case ControlKind::kStaticIcon:
            return new QLabel(&dialog);
        case ControlKind::kEdit:
            return new QLineEdit(&dialog);
        case ControlKind::kProgress:
            return new SmoothProgressBar(&dialog);
    }
    return nullptr;
}

// How many rows a drop-down list of `listHeight` pixels shows (at least one).
int ComboListRows(int listHeight, const QFontMetrics& metrics) {
    // A list row is a line of text with a little padding.
    return std::max(1, listHeight / (metrics.height() + 4));
}

// Group boxes and static texts: the pointer goes through them to what lies beneath.
bool IsPointerTransparent(ControlKind kind) {
    switch (kind) {
        case ControlKind::kGroupBox:
        case ControlKind::kStaticLeft:
        case ControlKind::kStaticCenter:
        case ControlKind::kStaticRight:
        case ControlKind::kStaticIcon:
            return true;
        default:
            return false;
    }
}

}  // namespace

QFont DialogFont(int points) {
    QFont font(QStringLiteral("Sans Serif"), points);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

DialogBaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(letters / 26 + 1) / 2, metrics.height()};
}

QRect DialogUnitsToPixels(const DialogBaseUnits& units, int x, int y, int w, int h) {
    return QRect(x * units.x / 4, y * units.y / 8, w * units.x / 4, h * units.y / 8);
}

QWidget* DialogControls::Item(int id) const {
    const auto it = m_items.find(id);
    return it == m_items.end() ? nullptr : it->second;
}

DialogControls BuildDialog(QDialog& dialog, const DialogTemplate& t) {
    const QFont font = DialogFont(t.fontPoints);
    dialog.setFont(font);
    dialog.setWindowTitle(Text(t.caption));
    const DialogBaseUnits units = BaseUnitsOf(font);
    const QRect client = DialogUnitsToPixels(units, 0, 0, t.w, t.h);
    dialog.resize(client.size());

    DialogControls controls;
    QRect used = client;  // grows to hold a control that had to grow to fit its text
    QWidget* previous = nullptr;
    for (const ControlTemplate& c : t.controls) {
        QWidget* widget = MakeControl(dialog, c);
        QRect rect = DialogUnitsToPixels(units, c.x, c.y, c.w, c.h);
        if (c.kind == ControlKind::kComboList) {
            // The template's height includes the dropped-down list; the closed box is one
            // line high, and the list shows as many rows as the rest holds, with a scroll bar.
            auto* combo = static_cast<QComboBox*>(widget);
            const int closed = combo->sizeHint().height();
            combo->setMaxVisibleItems(ComboListRows(rect.height() - closed, combo->fontMetrics()));
            ApplyTemplateStyle(*combo);  // honours the row count
            rect.setHeight(closed);
        }
        if (c.kind == ControlKind::kStaticLeft || c.kind == ControlKind::kStaticCenter) {
            // A label whose text does not fit this font grows (rightwards, or both ways when
            // centred) instead of clipping its text.
            const int extra = widget->sizeHint().width() - rect.width();
            if (extra > 0) {
                rect.adjust(c.kind == ControlKind::kStaticCenter ? -extra / 2 : 0, 0,
                            extra - (c.kind == ControlKind::kStaticCenter ? extra / 2 : 0), 0);
            }
        }
        widget->setGeometry(rect);
        if (c.visible) {
            used |= rect;
        }
        widget->setFocusPolicy(c.tabStop ? Qt::StrongFocus : Qt::NoFocus);
        if (IsPointerTransparent(c.kind)) {
            // Group boxes and static texts take no pointer input: a press goes to the control
            // beneath, or to the dialog's background (where the right-click menu is). Group
            // boxes also go to the bottom of the stacking order, below the controls they frame.
            widget->setAttribute(Qt::WA_TransparentForMouseEvents);
            if (c.kind == ControlKind::kGroupBox) {
                widget->lower();
            }
        }
        widget->setVisible(c.visible);
        if (c.tabStop) {
            if (previous != nullptr) {
                QWidget::setTabOrder(previous, widget);
            }
            previous = widget;
        }
        if (c.id != -1) {
            widget->setObjectName(QStringLiteral("control_%1").arg(c.id));
            controls.Add(c.id, widget);
        }
    }
    if (used.right() > client.right() || used.bottom() > client.bottom()) {
        // Keep the template's own right and bottom margin past the control that grew.
        const QRect margin = DialogUnitsToPixels(units, 0, 0, 7, 7);
        dialog.resize(std::max(client.width(), used.right() + 1 + margin.width()),
                      std::max(client.height(), used.bottom() + 1 + margin.height()));
    }
    return controls;
}

}  // namespace orvane
