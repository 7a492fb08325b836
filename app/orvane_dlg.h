// COrvaneDlg: the main dialog. It builds its controls from template IDD_ORVANE_DIALOG, wires
// every event to its handler through its event table, and implements the exchanges' front end
// with its widgets. The port (m_comm) and the reply text (m_strReply) come from PortFrontEnd.
//
// Everything runs on the user-interface thread; the watcher reaches the dialog only through
// posted events (WM_PORT_RECEIVED, its messages, a hang-up).
#pragma once

#include <QDialog>
#include <QIcon>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <memory>
#include <string>

#include "exchange/port_front_end.h"
#include "platform/qt/dialog_builder.h"
#include "platform/qt/event_table.h"
#include "platform/qt/qt_event_pump.h"
#include "platform/qt/qt_port_notify.h"
#include "platform/qt/system_menu.h"
#include "serial/removal_monitor.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QSocketNotifier;

namespace orvane {

class KeyboardFilter;

// The removal watch's state: 0 never armed, 1 armed, 2 a removal taken. UI thread only.
extern int32_t g_nUsbState;

inline constexpr unsigned WM_DEVICECHANGE = 0x0219;
inline constexpr uintptr_t DBT_DEVICEREMOVECOMPLETE = 0x8004;
inline constexpr const char* kUsbRemovedText =
    "USB has been disabled. \nPlease disconnect and reconnect the USB.";

class COrvaneDlg : public QDialog, public PortFrontEnd {
public:
    // `removalMonitors` makes the device-removal monitor on the first OPEN.
    explicit COrvaneDlg(RemovalMonitorFactory removalMonitors = &RemovalMonitor::Create);
    ~COrvaneDlg() override;

    // ---- handlers (the event table routes to them) ----
    bool OnInitDialog();
    void SetControlState(std::string text);
    void OnBnClickedBtnOpen();
    void OnBnClickedBtnClosePort();
    void OnAccelRead();
    void OnAccelWrite();
    void OnBnClickedBtnRead();
    void OnBnClickedBtnWrite();
    void OnEnChangeEditFreq();
    void OnSysCommand(unsigned command, intptr_t parameter);
    void OnPaint();
    QIcon OnQueryDragIcon() const { return m_hIcon; }
    void StepProgress(int first, int end, uint32_t step);

    // ---- removal watch ----
    void RegisterPortWatch();
    // The default message processing; a device-removal notice is looked at on the way.
    intptr_t DefWindowProc(unsigned message, uintptr_t wParam, intptr_t lParam);

    // ---- IExchangeFrontEnd ----
    void EnableExchangeButtons(bool enable) override;
    void SetStatusText(const std::string& text) override;
    void SetProgressPos(int position) override;
    void ShowResultBox(const std::string& text) override;
    std::string DataRateText() override;
    std::string FrequencyText() override;

    // Routes a message through the event table (what the platform does for every event).
    bool Route(DialogMessage message, int id, const MessageArgs& args = {});
    QWidget* GetDlgItem(int id) const { return m_controls.Item(id); }
    void OpenSystemMenu(const QPoint& globalPos);
    // The banner's size at the last full paint (empty before).
    QSize LastBannerSize() const { return m_lastBannerSize; }

    std::string m_strFrequency;
    bool m_hAccel = false;          // the accelerator table is loaded
    intptr_t m_hPortWatch = 0;      // the watched port's handle; 0 when none
    intptr_t m_hPortNotify = 0;     // the watch's registration (the monitor's descriptor)
    QIcon m_hIcon;  // IDR_MAINFRAME; set after the first paint
    QComboBox* m_cbPort = nullptr;
    QComboBox* m_cbBaud = nullptr;
    QProgressBar* m_progress = nullptr;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildEventTable();
    void UpdateData(bool saveAndValidate);
    void DisarmPortWatch();
    void OnRemovalMonitorReadable();
    const QPixmap& Banner();
    void SetIcons();

    DialogControls m_controls;
    EventTable m_eventTable;
    SystemMenu m_systemMenu;
    QtEventPump m_pump;  // the paced waits' pump while this dialog runs
    QtPortNotify m_notify{this};
    KeyboardFilter* m_keyboardFilter = nullptr;
    RemovalMonitorFactory m_removalMonitors;
    std::unique_ptr<RemovalMonitor> m_removalMonitor;    // made on the first OPEN
    std::unique_ptr<QSocketNotifier> m_removalNotifier;  // declared after: deleted first
    bool m_inUpdateData = false;  // edit notifications are ignored while UpdateData writes
    bool m_centred = false;
    QSize m_lastBannerSize;
    QRect m_paintRect;  // the area the current paint event covers
    QPixmap m_banner;   // IDB_BANNER, masked; loaded on first use
    bool m_iconsQueued = false;
};

}  // namespace orvane
