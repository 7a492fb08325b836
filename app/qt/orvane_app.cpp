#include "app/qt/orvane_app.h"

#include <QApplication>
#include <QTimer>

#include "app/qt/control_map.h"
#include "app/qt/qt_dialog_window.h"
#include "platform/qt/quit_signals.h"
#include "res/resource_ids.h"

namespace orvane {

bool COrvaneApp::InitInstance() {
    QtDialogWindow dialog;  // no parent; destroyed (and its port closed) when the run ends
    if (!m_controlMapPath.isEmpty()) {
        // Queued, so it runs inside the modal loop once the window is shown and placed.
        QTimer::singleShot(0, &dialog, [this, &dialog] {
            WriteControlMap(dialog, m_controlMapPath);
        });
    }
    if (m_quitSignals != nullptr) {
        m_quitSignals->Start([this, &dialog](int status) {
            m_exitStatus = status;
            // As CLOSE port, then the dialog's CLOSE: the port goes first, then every box the
            // program shows, then the dialog (an exchange under way runs to its end, sending
            // nothing more).
            dialog.Dlg().OnBnClickedBtnClosePort();
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QDialog*>(window);
                if (box != nullptr && box != &dialog && box->isVisible()) box->reject();
            }
            dialog.reject();
        });
    }
    // Modal with no owner: it blocks no other window of the program, so the watcher's box,
    // which has no owner either, stays usable beside it (exec() alone would block every
    // other window).
    dialog.setWindowModality(Qt::WindowModal);
    dialog.exec();
    return false;
}

}  // namespace orvane
