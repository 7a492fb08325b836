// COrvaneDlg's USB removal watch. OPEN arms it (RegisterPortWatch), CLOSE disarms it. Two
// sources give removal notices, both handled by DefWindowProc on the user-interface thread:
// the udev monitor (any watched device removed) and the open port's own hang-up.
#include <QSocketNotifier>

#include "app/orvane_dlg.h"
#include "platform/qt/message_box.h"
#include "serial/removal_monitor.h"

namespace orvane {

// The monitor and its notifier are made on the first OPEN and stay on as long as the dialog
// lives: CLOSE runs inside the notifier's own signal on the removal path, and a removal after
// the user's CLOSE still moves the state to 2 (with nothing else to do).
void COrvaneDlg::RegisterPortWatch() {
    m_hPortWatch = m_comm.m_hPort;
    if (m_removalMonitor == nullptr) {
        m_removalMonitor = m_removalMonitors ? m_removalMonitors() : nullptr;
        if (m_removalMonitor == nullptr) {
            return;  // no udev: the port's own hang-up still reports a removal
        }
        m_removalNotifier = std::make_unique<QSocketNotifier>(m_removalMonitor->Fd(),
                                                              QSocketNotifier::Read);
        connect(m_removalNotifier.get(), &QSocketNotifier::activated, this,
                [this] { OnRemovalMonitorReadable(); });
    }
    m_hPortNotify = m_removalMonitor->Fd();
}

void COrvaneDlg::DisarmPortWatch() {
    // The monitor stays readable: only the port's registration goes.
    m_hPortNotify = 0;
}

void COrvaneDlg::OnRemovalMonitorReadable() {
    if (m_removalMonitor != nullptr && m_removalMonitor->TakeRemovals() > 0) {
        DefWindowProc(WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, 0);
    }
}

intptr_t COrvaneDlg::DefWindowProc(unsigned message, uintptr_t wParam, intptr_t) {
    if (message == WM_DEVICECHANGE && wParam == DBT_DEVICEREMOVECOMPLETE && g_nUsbState == 1) {
        g_nUsbState = 2;  // first: notices that arrive while the box is up find 2
        if (m_hPortWatch != 0) {
            ShowMessageBox(this, QString::fromLatin1(kUsbRemovedText));
            m_hPortWatch = 0;
            OnBnClickedBtnClosePort();
        }
    }
    return 0;
}

}  // namespace orvane
