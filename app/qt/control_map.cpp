/*
 * Walks the main template and writes one line for each control found in the dialog, replacing the
 * file's earlier content.
 */
#include "app/qt/control_map.h"

#include <QFile>
#include <QTextStream>

#include "app/qt/qt_dialog_window.h"
#include "res/resources.h"

namespace orvane {

bool WriteControlMap(const QtDialogWindow& dialog, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        return false;
    }
    QTextStream out(&file);
    for (const ControlTemplate& c : MainDialogTemplate().controls) {
        const QWidget* control = dialog.GetDlgItem(c.id);
        if (control == nullptr) continue;
        // The window's current position is included, so the coordinates hold only until it moves.
        const QPoint topLeft = control->mapToGlobal(QPoint(0, 0));
        out << c.id << ' ' << topLeft.x() << ' ' << topLeft.y() << ' ' << control->width() << ' '
            << control->height() << '\n';
    }
    return out.status() == QTextStream::Ok;
}

}  // namespace orvane
