#include "app/dialog/orvane_dlg.h"

#include "exchange/exchange_guard.h"
#include "exchange/paced_wait.h"
#include "exchange/read_exchange.h"
#include "exchange/write_exchange.h"
#include "protocol/frame_marks.h"
#include "protocol/setting_rules.h"
#include "res/resource_ids.h"
#include "serial/comm_port.h"

namespace orvane {

int32_t g_nUsbState = 0;

COrvaneDlg::COrvaneDlg(IDialogWindow& window) : m_window(window) { BuildEventTable(); }

COrvaneDlg::~COrvaneDlg() {
    m_comm.Close();  // a port still open at the end is closed here, its watcher ended
}

void COrvaneDlg::BuildEventTable() {
    using M = DialogMessage;
    auto v = [](auto f) { return [f](const MessageArgs&) -> intptr_t { f(); return 0; }; };
    m_eventTable.Add(M::kSysCommand, 0, [this](const MessageArgs& a) -> intptr_t {
        OnSysCommand(a.wParam, a.lParam);
        return 0;
    });
    m_eventTable.Add(M::kClicked, IDC_BTN_OPEN, v([this] { OnBnClickedBtnOpen(); }));
    m_eventTable.Add(M::kClicked, IDC_BTN_CLOSE_PORT, v([this] { OnBnClickedBtnClosePort(); }));
    m_eventTable.Add(M::kPortReceived, 0, [this](const MessageArgs&) -> intptr_t {
        return OnPortReceived();
    });
    m_eventTable.Add(M::kEditChange, IDC_EDIT_FREQ, v([this] {
        if (!m_inUpdateData) OnEnChangeEditFreq();  // its own write-back is not handled
    }));
    m_eventTable.Add(M::kClicked, IDC_BTN_READ, v([this] { OnBnClickedBtnRead(); }));
    m_eventTable.Add(M::kClicked, IDC_BTN_WRITE, v([this] { OnBnClickedBtnWrite(); }));
    m_eventTable.Add(M::kCommand, ID_ACCEL_READ, v([this] { OnAccelRead(); }));
    m_eventTable.Add(M::kCommand, ID_ACCEL_WRITE, v([this] { OnAccelWrite(); }));
}

bool COrvaneDlg::Route(DialogMessage message, int id, const MessageArgs& args) {
    return m_eventTable.Dispatch(message, id, args);
}

bool COrvaneDlg::OnInitDialog() {
    // The window has put the combo boxes' items in; the frequency member goes to its edit.
    UpdateData(false);
    m_window.AppendSystemMenuEntry(IDM_ABOUTBOX, IDS_ABOUTBOX);
    // The window starts disconnected: no port CLOSE, nothing to READ or WRITE with. (Each
    // window sets its own icons once it shows, and routes the accelerators in its own loop.)
    m_window.ShowItem(IDC_BTN_CLOSE_PORT, false);
    for (int id : {IDC_EDIT_FREQ, IDC_COMBO_BAUD, IDC_BTN_WRITE, IDC_BTN_READ}) {
        m_window.EnableItem(id, false);
    }
    // Seven characters at most; the first value also runs the live check.
    m_window.LimitItemText(IDC_EDIT_FREQ, static_cast<int>(kFrequencyTextLength));
    m_window.SetItemText(IDC_EDIT_FREQ, "4575750");
    m_window.SelectItem(IDC_COMBO_PORT, 0);
    m_window.SelectItem(IDC_COMBO_BAUD, 0);
    m_window.SetProgressRange(IDC_PROGRESS, 0, 100);
    m_window.SetProgressPos(IDC_PROGRESS, 0);
    InitFrameMarks();
    return true;
}

void COrvaneDlg::UpdateData(bool saveAndValidate) {
    if (saveAndValidate) {
        m_strFrequency = m_window.ItemText(IDC_EDIT_FREQ);
        return;
    }
    if (m_window.ItemText(IDC_EDIT_FREQ) != m_strFrequency) {
        m_inUpdateData = true;
        m_window.SetItemText(IDC_EDIT_FREQ, m_strFrequency);
        m_inUpdateData = false;
    }
}

// The state comes as the text "true" or "false", by value as every handler of the event
// table takes its argument.
void COrvaneDlg::SetControlState(std::string text) {  // NOLINT(performance-unnecessary-value-param)
    bool connected = false;
    if (text == "true") {
        connected = true;
    } else if (text == "false") {
        connected = false;
    } else {
        return;
    }
    m_window.EnableItem(IDC_COMBO_PORT, !connected);
    m_window.ShowItem(IDC_BTN_OPEN, !connected);
    m_window.ShowItem(IDC_BTN_CLOSE_PORT, connected);
    m_window.EnableItem(IDC_EDIT_FREQ, connected);
    m_window.EnableItem(IDC_COMBO_BAUD, connected);
    // READ and WRITE follow "connected and idle": an exchange that runs enables them itself
    // when it ends.
    const bool exchangesAllowed = connected && !IsExchangeRunning();
    m_window.EnableItem(IDC_BTN_WRITE, exchangesAllowed);
    m_window.EnableItem(IDC_BTN_READ, exchangesAllowed);
}

void COrvaneDlg::OnBnClickedBtnOpen() {
    const std::string name = m_window.ItemText(IDC_COMBO_PORT);
    if (m_comm.m_bPortOpen.load(std::memory_order_acquire)) {
        m_window.ShowMessage("Port Open Error", true);
        return;
    }
    if (m_comm.Open(name, 9600, 8, TWOSTOPBITS, NOPARITY)) {
        SetControlState("true");
        RegisterPortWatch();
        g_nUsbState = 1;
    } else {
        m_window.ShowMessage("Port Open Error", true);
    }
}

void COrvaneDlg::OnBnClickedBtnClosePort() {
    if (!m_comm.m_bPortOpen.load(std::memory_order_acquire)) {
        return;
    }
    m_hPortWatch = 0;
    // The port's own registration goes; the watch for removed devices stays, so that a removal
    // after this CLOSE still moves the state to 2.
    if (m_hPortNotify != 0) {
        m_window.UnregisterDeviceWatch(m_hPortNotify);
        m_hPortNotify = 0;
    }
    m_comm.Close();
    SetControlState("false");
}

void COrvaneDlg::OnAccelRead() { OnBnClickedBtnRead(); }
void COrvaneDlg::OnAccelWrite() { OnBnClickedBtnWrite(); }
void COrvaneDlg::OnBnClickedBtnRead() { RunReadExchange(*this); }
void COrvaneDlg::OnBnClickedBtnWrite() { RunWriteExchange(*this); }

void COrvaneDlg::StepProgress(int first, int end, uint32_t step) {
    orvane::StepProgress(*this, first, end, step);
}

void COrvaneDlg::OnEnChangeEditFreq() {
    UpdateData(true);
    const FrequencyVerdict verdict = CheckFrequencyText(m_strFrequency);
    SetStatusText(std::string(StatusTextFor(verdict)));
    if (const auto clamped = ClampedFrequencyText(verdict)) {
        m_strFrequency = std::string(*clamped);
    }
    UpdateData(false);
}

void COrvaneDlg::OnSysCommand(unsigned command, intptr_t) {
    if ((command & 0xFFF0u) == IDM_ABOUTBOX) {
        m_window.RunAboutBox();
        return;
    }
    m_window.DefaultSysCommand(command);
}

void COrvaneDlg::OnWatcherMessage(const std::string& text) {
    if (m_bWatcherBoxUp) {
        return;  // the gate stays claimed until the box that is up is closed
    }
    if (!IsPortOpen()) {
        m_comm.WatcherMessageSeen();  // posted before CLOSE: nothing to tell any more
        return;
    }
    m_bWatcherBoxUp = true;
    m_window.ShowModelessMessage(text, [this] {
        m_bWatcherBoxUp = false;
        m_comm.WatcherMessageSeen();
    });
}

void COrvaneDlg::RegisterPortWatch() {
    m_hPortWatch = m_comm.m_hPort;
    m_hPortNotify = m_window.RegisterDeviceWatch(m_hPortWatch);
}

void COrvaneDlg::OnPortQueryRemove() {
    if (g_nUsbState != 1 || m_hPortWatch == 0) return;
    g_nUsbState = 2;  // the removal that follows finds it taken
    m_hPortWatch = 0;
    OnBnClickedBtnClosePort();
    m_bRemovalBoxOwed = true;
}

intptr_t COrvaneDlg::DefWindowProc(unsigned message, uintptr_t wParam, intptr_t) {
    if (message == WM_DEVICECHANGE && wParam == DBT_DEVICEQUERYREMOVE && m_bRemovalBoxOwed) {
        m_bRemovalBoxOwed = false;
        m_window.ShowMessage(kUsbRemovedText, true);
        return 0;
    }
    if (message == WM_DEVICECHANGE && wParam == DBT_DEVICEREMOVECOMPLETE && g_nUsbState == 1) {
        g_nUsbState = 2;  // first: notices that arrive while the box is up find 2
        if (m_hPortWatch != 0) {
            m_window.ShowMessage(kUsbRemovedText, true);
            m_hPortWatch = 0;
            OnBnClickedBtnClosePort();
        }
    }
    return 0;
}

// An exchange calls this twice: disabling as it starts, and enabling (or, when the port went
// away meanwhile, disabling again) as it ends.
void COrvaneDlg::EnableExchangeButtons(bool enable) {
    const bool starting = !enable && !m_bFocusSaved;
    if (starting) {
        m_nFocusBeforeExchange = m_window.FocusedItem();
        m_bFocusSaved = true;
    }
    m_window.EnableItem(IDC_BTN_READ, enable);
    m_window.EnableItem(IDC_BTN_WRITE, enable);
    if (!starting && m_bFocusSaved) {
        m_bFocusSaved = false;
        if (enable && m_nFocusBeforeExchange != 0) m_window.FocusItem(m_nFocusBeforeExchange);
    }
}

void COrvaneDlg::SetStatusText(const std::string& text) {
    m_window.SetItemText(IDC_STATIC_STATUS, text);
}

void COrvaneDlg::SetProgressPos(int position) { m_window.SetProgressPos(IDC_PROGRESS, position); }

void COrvaneDlg::ShowResultBox(const std::string& text) { m_window.ShowMessage(text, true); }

std::string COrvaneDlg::DataRateText() { return m_window.ItemText(IDC_COMBO_BAUD); }

std::string COrvaneDlg::FrequencyText() { return m_window.ItemText(IDC_EDIT_FREQ); }

}  // namespace orvane
