/*
 * Derives accessible names and label links from where the built controls sit, so it needs the
 * final geometry and texts. Each label is paired with the nearest input control to its right; then
 * group boxes, the status line and a few controls known by id get their own names or descriptions.
 */
#include "app/qt/accessible_names.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

#include "app/qt/status_line_accessible.h"
#include "res/resource_ids.h"

namespace orvane {
namespace {

bool IsInputControl(const QWidget* widget) {
    return qobject_cast<const QComboBox*>(widget) != nullptr ||
           qobject_cast<const QLineEdit*>(widget) != nullptr;
}

// The input control whose left edge is nearest to the label's right edge, to its right and
// overlapping its row; null when there is none.
QWidget* ControlRightOf(const QWidget& dialog, const QLabel& label) {
    QWidget* best = nullptr;
    int bestGap = 0;
    const QRect at = label.geometry();
    for (QWidget* candidate : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect other = candidate->geometry();
        // QRect's bottom() is top + height - 1. A label at top 10, height 10 has bottom 19, so a
        // control starting at 19 is on another row.
        const bool sameRow = other.top() < at.bottom() && at.top() < other.bottom();
        // Likewise right() is the last column inside: a control directly beside the label has gap
        // 1, and a negative gap means it starts further left.
        const int gap = other.left() - at.right();
        if (!IsInputControl(candidate) || !sameRow || gap < 0) continue;
        // On equal gaps the first one found stays.
        if (best == nullptr || gap < bestGap) {
            best = candidate;
            bestGap = gap;
        }
    }
    return best;
}

}  // namespace

void NameControlsForScreenReaders(QWidget& dialog, const DialogControls& controls) {
    for (QLabel* label : dialog.findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        // The status text changes at run time, so it must not become a control's label.
        if (label == controls.Item(IDC_STATIC_STATUS)) continue;
        if (QWidget* control = ControlRightOf(dialog, *label)) {
            label->setBuddy(control);
            if (auto* edit = qobject_cast<QLineEdit*>(control)) {
                edit->setAccessibleName(label->text());
            }
        }
    }
    for (QGroupBox* group : dialog.findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly)) {
        group->setAccessibleName(group->title().trimmed());
    }
    if (auto* status = qobject_cast<QLabel*>(controls.Item(IDC_STATIC_STATUS))) {
        MakeStatusLineAccessible(*status);
    }
    // The template must contain each of these ids, since the results are used directly.
    controls.Item(IDC_PROGRESS)->setAccessibleName(QStringLiteral("Progress"));
    controls.Item(IDC_COMBO_PORT)->setAccessibleDescription(QStringLiteral("Port"));
    controls.Item(IDC_COMBO_BAUD)->setAccessibleDescription(QStringLiteral("Data rate"));
    controls.Item(IDC_EDIT_FREQ)->setAccessibleDescription(
        QStringLiteral("Seven digits in units of 100 Hz"));
    controls.Item(IDC_BTN_CLOSE_PORT)->setAccessibleDescription(QStringLiteral("Close the port"));
    controls.Item(IDCANCEL)->setAccessibleDescription(QStringLiteral("Close the window"));
}

}  // namespace orvane
