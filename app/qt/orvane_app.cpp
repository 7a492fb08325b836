#include "app/qt/orvane_app.h"

#include <QTimer>

#include "app/qt/control_map.h"
#include "app/qt/qt_dialog_window.h"

namespace orvane {

bool COrvaneApp::InitInstance() {
    QtDialogWindow dialog;  // no parent; destroyed (and its port closed) when the run ends
    if (!m_controlMapPath.isEmpty()) {
        // Queued, so it runs inside the modal loop once the window is shown and placed.
        QTimer::singleShot(0, &dialog, [this, &dialog] {
            WriteControlMap(dialog, m_controlMapPath);
        });
    }
    dialog.exec();
    return false;
}

}  // namespace orvane
