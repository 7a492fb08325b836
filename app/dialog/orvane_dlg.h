// COrvaneDlg: the main dialog's logic, with no toolkit in it. It owns the port (m_comm) and the
// reply text (m_strReply) through PortFrontEnd, holds the handlers of the event table, the
// control states, OPEN and CLOSE, the live frequency check, the removal state and the system
// command, and runs the exchanges with their front end. It reaches its controls by id through
// the window that shows it (app/dialog/dialog_window.h): the Qt window and the Win32 window are
// thin shells that route their events to Route() and its other entries.
//
// Everything runs on the user-interface thread; the watcher reaches it only through posts that
// the window's loop delivers (WM_PORT_RECEIVED, its messages, a hang-up).
#pragma once

#include <cstdint>
#include <string>

#include "app/dialog/dialog_window.h"
#include "exchange/port_front_end.h"
#include "platform/event_table.h"

namespace orvane {

// The removal watch's state: 0 never armed, 1 armed, 2 a removal taken. UI thread only.
extern int32_t g_nUsbState;

// <windows.h> and <dbt.h> have these as macros with the same values; where they came first,
// those serve.
#ifndef WM_DEVICECHANGE
inline constexpr unsigned WM_DEVICECHANGE = 0x0219;
#endif
#ifndef DBT_DEVICEREMOVECOMPLETE
inline constexpr uintptr_t DBT_DEVICEREMOVECOMPLETE = 0x8004;
#endif
#ifndef DBT_DEVICEQUERYREMOVE
inline constexpr uintptr_t DBT_DEVICEQUERYREMOVE = 0x8001;
#endif
inline constexpr const char* kUsbRemovedText =
    "USB has been disabled. \nPlease disconnect and reconnect the USB.";

// <windows.h> maps DefWindowProc to DefWindowProcA or DefWindowProcW; here it is the dialog's
// own member, the same in every file.
#ifdef DefWindowProc
#undef DefWindowProc
#endif

class COrvaneDlg : public PortFrontEnd {
public:
    explicit COrvaneDlg(IDialogWindow& window);
    ~COrvaneDlg() override;
    COrvaneDlg(const COrvaneDlg&) = delete;
    COrvaneDlg& operator=(const COrvaneDlg&) = delete;

    // Routes a message through the event table; false when no entry takes it.
    bool Route(DialogMessage message, int id, const MessageArgs& args = {});

    // ---- handlers (the event table routes to them) ----
    // The window calls it once its controls exist, with the combo boxes' initial items in.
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
    void StepProgress(int first, int end, uint32_t step);

    // A message from the watcher ("buff full", ...): a box with no owner that blocks neither
    // the dialog nor another box. One at a time: while it is up the watcher counts further
    // drops instead of posting them, and a message that still comes (after CLOSE and OPEN) is
    // dropped; so is one about a port that is closed by now.
    void OnWatcherMessage(const std::string& text);
    bool IsWatcherBoxUp() const { return m_bWatcherBoxUp; }

    // ---- removal watch ----
    void RegisterPortWatch();
    // The default message processing's look at WM_DEVICECHANGE: a removal notice while the
    // watch is armed (DBT_DEVICEREMOVECOMPLETE: the box, then the port closed), or the box
    // owed for a port let go on a query (DBT_DEVICEQUERYREMOVE, after OnPortQueryRemove). The
    // window passes every message on to its own default afterwards.
    intptr_t DefWindowProc(unsigned message, uintptr_t wParam, intptr_t lParam);
    // The system asks whether the port's device may go (Device Manager disables or updates
    // the bridge; Windows: DBT_DEVICEQUERYREMOVE for the port's handle). The port is let go at
    // once, while the asker waits, so that the device can go; the removal box is owed, and
    // shown when the window passes DBT_DEVICEQUERYREMOVE to DefWindowProc afterwards.
    void OnPortQueryRemove();

    // ---- IExchangeFrontEnd ----
    void EnableExchangeButtons(bool enable) override;
    void SetStatusText(const std::string& text) override;
    void SetProgressPos(int position) override;
    // The bar shows at most about 30 positions a second.
    uint32_t ProgressInterval() const override { return 50; }
    void ShowResultBox(const std::string& text) override;
    std::string DataRateText() override;
    std::string FrequencyText() override;

    std::string m_strFrequency;
    intptr_t m_hPortWatch = 0;   // the watched port's handle; 0 when none
    intptr_t m_hPortNotify = 0;  // the watch's registration

private:
    void BuildEventTable();
    void UpdateData(bool saveAndValidate);

    IDialogWindow& m_window;
    EventTable m_eventTable;
    // The control that had the focus when an exchange disabled READ and WRITE (the button that
    // started it loses the focus to the next enabled control), given back when they are
    // enabled again at its end.
    int m_nFocusBeforeExchange = 0;
    bool m_bFocusSaved = false;
    bool m_inUpdateData = false;  // edit notifications are ignored while UpdateData writes
    bool m_bWatcherBoxUp = false;  // a watcher message's box is up
    bool m_bRemovalBoxOwed = false;  // the port was let go on a query; the box is to come
};

}  // namespace orvane
