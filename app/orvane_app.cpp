#include "app/orvane_app.h"

#include "app/orvane_dlg.h"

namespace orvane {

bool COrvaneApp::InitInstance() {
    COrvaneDlg dialog;  // no parent; destroyed (and its port closed) when the run ends
    dialog.exec();
    return false;
}

}  // namespace orvane
