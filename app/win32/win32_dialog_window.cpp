#include "app/win32/win32_dialog_window.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>

#include "app/dialog/banner_geometry.h"
#include "app/win32/accessible_names_win32.h"
#include "app/dialog/port_items.h"
#include "app/win32/select_all_key_win32.h"
#include "platform/event_pump.h"
#include "res/initial_data.h"
#include "res/resource_ids.h"
#include "serial/removal_rule.h"

namespace orvane {
namespace {

constexpr UINT WM_APP_WRITE_CONTROL_MAP = WM_APP + 1;
constexpr UINT WM_APP_MODELESS_CLOSED = WM_APP + 3;  // WM_APP + 2 is the watcher's
// A removal notice taken off the system's sent WM_DEVICECHANGE (its wParam; its lParam points
// into the sender's memory and is not kept), so that the sender never waits while the removal
// box is up.
constexpr UINT WM_APP_DEVICE_CHANGE = WM_APP + 4;

// The device interface classes the removal watch registers for, in this order (four appear
// twice, and each copy is registered).
constexpr GUID kWatchedClasses[] = {
    {0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}},
    {0x53F56307, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}},
    {0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}},
    {0x219D0508, 0x57A8, 0x4FF5, {0x97, 0xA1, 0xBD, 0x86, 0x58, 0x7C, 0x6C, 0x7E}},
    {0x86E0D1E0, 0x8089, 0x11D0, {0x9C, 0xE4, 0x08, 0x00, 0x3E, 0x30, 0x1F, 0x73}},
    {0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}},
    {0x86E0D1E0, 0x8089, 0x11D0, {0x9C, 0xE4, 0x08, 0x00, 0x3E, 0x30, 0x1F, 0x73}},
    {0x2C7089AA, 0x2E0E, 0x11D1, {0xB1, 0x14, 0x00, 0xC0, 0x4F, 0xC2, 0xAA, 0xE4}},
    {0x53F56307, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}},
    {0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}},
    {0xAD498944, 0x762F, 0x11D0, {0x8D, 0xCB, 0x00, 0xC0, 0x4F, 0xC3, 0x35, 0x8C}},
    {0x4D36E978, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}},
    {0x97F76EF0, 0xF883, 0x11D0, {0xAF, 0x1F, 0x00, 0x00, 0xF8, 0x00, 0x84, 0x5C}},
    {0x811FC6A5, 0xF728, 0x11D0, {0xA5, 0x37, 0x00, 0x00, 0xF8, 0x75, 0x3E, 0xD1}},
};

// The program's name: the executable's file name without its extension.
std::string AppName() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name(path);
    const size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

bool IsComboBox(HWND control) {
    char className[32] = {};
    GetClassNameA(control, className, sizeof className);
    return lstrcmpiA(className, "ComboBox") == 0;
}

// Places `window` in the middle of `area` (screen coordinates).
void CentreIn(HWND window, const RECT& area) {
    RECT rect{};
    GetWindowRect(window, &rect);
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    SetWindowPos(window, nullptr, area.left + (area.right - area.left - w) / 2,
                 area.top + (area.bottom - area.top - h) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK AboutProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        // Its template has no centring style: centred over its owner, the main dialog.
        RECT owner{};
        if (GetWindowRect(GetWindow(window, GW_OWNER), &owner)) CentreIn(window, owner);
        return TRUE;
    }
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(window, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

}  // namespace

Win32DialogWindow::Win32DialogWindow(HINSTANCE instance) : m_instance(instance) {}

Win32DialogWindow::~Win32DialogWindow() {
    // The port closes (and its watcher ends) while the window it posts to still exists.
    m_dlg.m_comm.Close();
    g_hNotifyWnd.store(nullptr, std::memory_order_release);
    SetEventPump(nullptr);
    for (HDEVNOTIFY watch : m_classWatches) UnregisterDeviceNotification(watch);
    if (m_hwnd != nullptr) DestroyWindow(m_hwnd);
    if (m_banner != nullptr) DeleteObject(m_banner);
}

bool Win32DialogWindow::Run(const std::string& controlMapPath) {
    m_controlMapPath = controlMapPath;
    m_hwnd = CreateDialogParamW(m_instance, MAKEINTRESOURCEW(IDD_ORVANE_DIALOG), nullptr,
                                &DialogProc, reinterpret_cast<LPARAM>(this));
    if (m_hwnd == nullptr) return false;
    if (!m_controlMapPath.empty()) PostMessageW(m_hwnd, WM_APP_WRITE_CONTROL_MAP, 0, 0);
    // The dialog's own modal loop: the keyboard filter first, then the dialog manager.
    MSG msg;
    while (!m_ended && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        const Filtered filtered = PreTranslateMessage(msg);
        if (filtered == Filtered::kDiscard) continue;
        if (filtered == Filtered::kDefault && IsDialogMessageW(m_hwnd, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

bool Win32DialogWindow::IsDiscardedKey(const MSG& msg) const {
    return (msg.hwnd == m_hwnd || IsChild(m_hwnd, msg.hwnd)) && msg.message == WM_KEYDOWN &&
           (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE || msg.wParam == VK_SPACE);
}

Win32DialogWindow::Filtered Win32DialogWindow::PreTranslateMessage(MSG& msg) {
    if (msg.hwnd != m_hwnd && !IsChild(m_hwnd, msg.hwnd)) return Filtered::kDefault;
    if (IsDiscardedKey(msg)) {
        return Filtered::kDiscard;  // no default button, no cancel, no press
    }
    if (m_hAccel != nullptr && TranslateAcceleratorW(m_hwnd, m_hAccel, &msg)) {
        // The command has run; the key itself goes on to the focused control, without the
        // dialog manager's navigation.
        return Filtered::kDispatchOnly;
    }
    return Filtered::kDefault;
}

INT_PTR CALLBACK Win32DialogWindow::DialogProc(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        auto* self = reinterpret_cast<Win32DialogWindow*>(lParam);
        self->m_hwnd = window;
    }
    auto* self = reinterpret_cast<Win32DialogWindow*>(GetWindowLongPtrW(window, DWLP_USER));
    return self != nullptr ? self->OnMessage(message, wParam, lParam) : FALSE;
}

INT_PTR Win32DialogWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            OnInitDialog();
            return TRUE;  // the dialog manager focuses the first visible, enabled tab stop
        case WM_COMMAND:
            OnCommand(wParam, lParam);
            return TRUE;
        case WM_SYSCOMMAND:
            m_defaultSysCommand = false;
            m_dlg.Route(DialogMessage::kSysCommand, 0, {static_cast<uint32_t>(wParam), lParam});
            return m_defaultSysCommand ? FALSE : TRUE;
        case WM_PAINT:
            OnPaint();
            return TRUE;
        case WM_QUERYDRAGICON:
            return reinterpret_cast<INT_PTR>(m_hIcon);
        case WM_PORT_RECEIVED:
            m_dlg.Route(DialogMessage::kPortReceived, 0);
            return TRUE;
        case WM_APP_PORT_EVENTS:
            for (const HwndPortNotify::Event& event : m_notify.Take()) {
                if (event.hangUp) {
                    // The port's own loss counts as a removal notice.
                    m_dlg.DefWindowProc(WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, 0);
                } else {
                    m_dlg.OnWatcherMessage(event.text);
                }
            }
            return TRUE;
        case WM_APP_MODELESS_CLOSED:
            // Only the box's own thread sets the flag: a stray message changes nothing.
            if (m_modelessDone != nullptr && m_modelessDone->load(std::memory_order_acquire)) {
                m_modelessDone.reset();
                if (auto closed = std::exchange(m_modelessClosed, nullptr)) closed();
            }
            return TRUE;
        case WM_DEVICECHANGE:
            // Sent, and its sender waits for the answer: the logic (and its box) runs from
            // our own queue. Removal notices carry no data the logic reads beyond wParam.
            if (wParam == DBT_DEVICEREMOVECOMPLETE) {
                if (RemovalCounts(lParam)) PostMessageW(m_hwnd, WM_APP_DEVICE_CHANGE, wParam, 0);
            } else if (wParam == DBT_DEVICEQUERYREMOVE && IsPortHandleNotice(lParam)) {
                // "You must close all handles to the device or the device removal will fail":
                // the port goes now, before the answer; the box comes from our own queue.
                m_dlg.OnPortQueryRemove();
                PostMessageW(m_hwnd, WM_APP_DEVICE_CHANGE, wParam, 0);
                SetWindowLongPtrW(m_hwnd, DWLP_MSGRESULT, TRUE);  // the device may go
                return TRUE;
            } else {
                m_dlg.DefWindowProc(message, wParam, lParam);
            }
            return FALSE;  // and on to the default processing
        case WM_APP_DEVICE_CHANGE:
            m_dlg.DefWindowProc(WM_DEVICECHANGE, wParam, lParam);
            return TRUE;
        case WM_APP_WRITE_CONTROL_MAP:
            WriteControlMap();
            return TRUE;
        default:
            return FALSE;
    }
}

bool Win32DialogWindow::IsPortHandleNotice(LPARAM lParam) const {
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
    if (header == nullptr || header->dbch_devicetype != DBT_DEVTYP_HANDLE) return false;
    const auto* notice = reinterpret_cast<const DEV_BROADCAST_HANDLE*>(lParam);
    return m_dlg.m_hPortWatch != 0 &&
           notice->dbch_handle == reinterpret_cast<HANDLE>(m_dlg.m_hPortWatch);
}

bool Win32DialogWindow::RemovalCounts(LPARAM lParam) const {
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
    if (header == nullptr || header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE) return true;
    // dbcc_name comes as the window's character set: wide for a Unicode window. Interface
    // paths are ASCII; only the enumerator at their start is looked at.
    std::string name;
    if (IsWindowUnicode(m_hwnd)) {
        const auto* notice = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(lParam);
        for (const wchar_t* c = notice->dbcc_name; *c != L'\0' && name.size() < 64; ++c) {
            name += *c < 128 ? static_cast<char>(*c) : '?';
        }
    } else {
        const auto* notice = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_A*>(lParam);
        name.assign(notice->dbcc_name, strnlen(notice->dbcc_name, 64));
    }
    return CountsAsInterfaceRemoval(name);
}

void Win32DialogWindow::OnInitDialog() {
    // The template's initial items, as the dialog is created.
    for (std::string_view item : PortComboItems()) {
        SendDlgItemMessageA(m_hwnd, IDC_COMBO_PORT, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(std::string(item).c_str()));
    }
    // And each present port above the template's last (COM57 on a PC that has seen many
    // bridges).
    for (const std::string& item : PortItemsAboveTheList(ListPortMappings())) {
        SendDlgItemMessageA(m_hwnd, IDC_COMBO_PORT, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(item.c_str()));
    }
    for (std::string_view item : BaudComboItems()) {
        SendDlgItemMessageA(m_hwnd, IDC_COMBO_BAUD, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(std::string(item).c_str()));
    }
    m_hIcon = static_cast<HICON>(LoadImageW(m_instance, MAKEINTRESOURCEW(IDR_MAINFRAME),
                                            IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                            GetSystemMetrics(SM_CYICON), 0));
    m_hSmallIcon = static_cast<HICON>(LoadImageW(m_instance, MAKEINTRESOURCEW(IDR_MAINFRAME),
                                                 IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), 0));
    SendMessageW(m_hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessageW(m_hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hSmallIcon));
    m_hAccel = LoadAcceleratorsW(m_instance, MAKEINTRESOURCEW(IDR_ACCELERATOR));
    NameControlsForScreenReaders(m_hwnd);
    GiveSelectAllKey(GetDlgItem(m_hwnd, IDC_EDIT_FREQ));
    m_notify.SetTarget(m_hwnd);
    SetEventPump(&m_loop);
    // The paced waits' loop dispatches without the dialog manager: the same keys do nothing
    // there (the focus may sit on the dialog's CLOSE while READ and WRITE are disabled).
    m_loop.SetMessageFilter([this](const MSG& msg) { return IsDiscardedKey(msg); });
    // release: the watcher of any port this dialog opens posts to it.
    g_hNotifyWnd.store(&m_notify, std::memory_order_release);
    m_dlg.OnInitDialog();
    // No owner and no centring style: centred in the work area when first shown.
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    CentreIn(m_hwnd, work);
}

void Win32DialogWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == IDCANCEL || id == IDOK) {
        // The base OnCancel/OnOK: the dialog ends when the handler that asked returns; an
        // exchange under way runs to its end first.
        ShowWindow(m_hwnd, SW_HIDE);
        m_ended = true;
        PostMessageW(nullptr, WM_NULL, 0, 0);  // wakes the loop to see it
        return;
    }
    // Code 1 with no control is an accelerator; from a control (a combo box's CBN_SELCHANGE)
    // it is that control's notice.
    if (code == 1 && lParam == 0) {
        m_dlg.Route(DialogMessage::kCommand, id);
    } else if (code == EN_CHANGE) {
        m_dlg.Route(DialogMessage::kEditChange, id);
    } else if (code == BN_CLICKED) {
        m_dlg.Route(DialogMessage::kClicked, id);
    }
}

void Win32DialogWindow::OnPaint() {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(m_hwnd, &paint);
    RECT client{};
    GetClientRect(m_hwnd, &client);
    if (IsIconic(m_hwnd)) {
        SendMessageW(m_hwnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        const BannerPoint at = CentredIconPosition(
            {client.right - client.left, client.bottom - client.top},
            {GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)});
        DrawIcon(dc, at.x, at.y, m_hIcon);
    } else {
        if (m_banner == nullptr) {
            // Loaded once, on the first paint that shows it.
            m_banner = static_cast<HBITMAP>(
                LoadImageW(m_instance, MAKEINTRESOURCEW(IDB_BANNER), IMAGE_BITMAP, 0, 0, 0));
        }
        BITMAP info{};
        GetObjectW(m_banner, sizeof info, &info);
        // The window rectangle's right edge in client coordinates (frame included).
        RECT window{};
        GetWindowRect(m_hwnd, &window);
        POINT corners[2] = {{window.left, window.top}, {window.right, window.bottom}};
        ScreenToClient(m_hwnd, &corners[0]);
        ScreenToClient(m_hwnd, &corners[1]);
        const BannerExtent banner = BannerSize(corners[1].x);
        const HDC memory = CreateCompatibleDC(dc);
        const HGDIOBJ previous = SelectObject(memory, m_banner);
        TransparentBlt(dc, 0, 0, banner.width, banner.height, memory, 0, 0, info.bmWidth,
                       info.bmHeight, RGB(255, 0, 255));
        SelectObject(memory, previous);
        DeleteDC(memory);
    }
    EndPaint(m_hwnd, &paint);
}

void Win32DialogWindow::WriteControlMap() {
    FILE* file = std::fopen(m_controlMapPath.c_str(), "w");
    if (file == nullptr) return;
    for (int id : {IDOK, IDCANCEL, IDC_BTN_OPEN, IDC_COMBO_PORT, IDC_BTN_CLOSE_PORT,
                   IDC_COMBO_BAUD, IDC_EDIT_FREQ, IDC_BTN_READ, IDC_BTN_WRITE,
                   IDC_STATIC_STATUS, IDC_PROGRESS}) {
        RECT r{};
        GetWindowRect(GetDlgItem(m_hwnd, id), &r);
        std::fprintf(file, "%d %ld %ld %ld %ld\n", id, r.left, r.top, r.right - r.left,
                     r.bottom - r.top);
    }
    std::fclose(file);
}

// ---- IDialogWindow ---------------------------------------------------------------------------

void Win32DialogWindow::EnableItem(int id, bool enable) {
    EnableWindow(GetDlgItem(m_hwnd, id), enable ? TRUE : FALSE);
}

int Win32DialogWindow::FocusedItem() {
    const HWND focused = GetFocus();
    return focused != nullptr && IsChild(m_hwnd, focused) ? GetDlgCtrlID(focused) : 0;
}

void Win32DialogWindow::FocusItem(int id) {
    const HWND item = GetDlgItem(m_hwnd, id);
    // As the dialog manager moves the focus (default-button styles follow).
    if (item != nullptr && IsWindowEnabled(item)) {
        SendMessageW(m_hwnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item), TRUE);
    }
}

void Win32DialogWindow::ShowItem(int id, bool show) {
    ShowWindow(GetDlgItem(m_hwnd, id), show ? SW_SHOW : SW_HIDE);
}

std::string Win32DialogWindow::ItemText(int id) {
    const HWND control = GetDlgItem(m_hwnd, id);
    if (IsComboBox(control)) {
        const LRESULT index = SendMessageA(control, CB_GETCURSEL, 0, 0);
        if (index == CB_ERR) return {};
        const LRESULT length = SendMessageA(control, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
        std::string text(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
        SendMessageA(control, CB_GETLBTEXT, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<size_t>(length > 0 ? length : 0));
        return text;
    }
    // The length is only a bound (it may be larger than the text); the copy says how much
    // text there is.
    const int bound = GetWindowTextLengthA(control);
    std::string text(static_cast<size_t>(bound) + 1, '\0');
    const int copied = GetWindowTextA(control, text.data(), bound + 1);
    text.resize(static_cast<size_t>(std::max(copied, 0)));
    return text;
}

void Win32DialogWindow::SetItemText(int id, const std::string& text) {
    SetDlgItemTextA(m_hwnd, id, text.c_str());  // an edit reports EN_CHANGE at once
    if (id == IDC_STATIC_STATUS) AnnounceStatusChange(GetDlgItem(m_hwnd, id));
}

void Win32DialogWindow::LimitItemText(int id, int characters) {
    SendDlgItemMessageA(m_hwnd, id, EM_LIMITTEXT, static_cast<WPARAM>(characters), 0);
}

void Win32DialogWindow::SelectItem(int id, int index) {
    SendDlgItemMessageA(m_hwnd, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void Win32DialogWindow::SetProgressRange(int id, int low, int high) {
    SendDlgItemMessageA(m_hwnd, id, PBM_SETRANGE, 0, MAKELPARAM(low, high));
}

void Win32DialogWindow::SetProgressPos(int id, int position) {
    // The bar repaints itself at once on each position; at a position a tick, as an exchange
    // sets them, that is most of the program's work. It is shown at most about 30 times a second (always its
    // start, its end and the last position before a box), which the eye cannot tell apart.
    m_barId = id;
    m_barWanted = position;
    const auto now = std::chrono::steady_clock::now();
    if (position == 0 || position >= 100 || now - m_barShownAt >= kBarInterval) {
        ShowBarPosition();
    }
}

void Win32DialogWindow::ShowBarPosition() {
    if (m_barId == 0 || m_barWanted == m_barShown) return;
    SendDlgItemMessageA(m_hwnd, m_barId, PBM_SETPOS, static_cast<WPARAM>(m_barWanted), 0);
    m_barShown = m_barWanted;
    m_barShownAt = std::chrono::steady_clock::now();
}

void Win32DialogWindow::ShowModelessMessage(const std::string& text,
                                            std::function<void()> onClosed) {
    // A message box on a thread of its own, with no owner: it blocks neither the dialog nor a
    // modal box of the dialog's. The flag outlives this window if the program ends first.
    m_modelessClosed = std::move(onClosed);
    m_modelessDone = std::make_shared<std::atomic<bool>>(false);
    std::thread([done = m_modelessDone, window = m_hwnd, text, caption = AppName()] {
        MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
        done->store(true, std::memory_order_release);  // before the message that reports it
        PostMessageW(window, WM_APP_MODELESS_CLOSED, 0, 0);
    }).detach();
}

void Win32DialogWindow::ShowMessage(const std::string& text, bool owned) {
    ShowBarPosition();  // the bar as it stands while the box is up
    static const std::string caption = AppName();
    MessageBoxA(owned ? m_hwnd : nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
}

void Win32DialogWindow::RunAboutBox() {
    DialogBoxParamW(m_instance, MAKEINTRESOURCEW(IDD_ABOUTBOX), m_hwnd, &AboutProc, 0);
}

void Win32DialogWindow::AppendSystemMenuEntry(unsigned command, int stringId) {
    const HMENU menu = GetSystemMenu(m_hwnd, FALSE);
    wchar_t text[128] = {};
    if (menu == nullptr || LoadStringW(m_instance, static_cast<UINT>(stringId), text, 128) <= 0) {
        return;
    }
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, command, text);
}

void Win32DialogWindow::DefaultSysCommand(unsigned) { m_defaultSysCommand = true; }

intptr_t Win32DialogWindow::RegisterDeviceWatch(intptr_t port) {
    if (m_classWatches.empty()) {
        for (const GUID& guid : kWatchedClasses) {
            DEV_BROADCAST_DEVICEINTERFACE_W filter{};
            filter.dbcc_size = sizeof filter;
            filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
            filter.dbcc_classguid = guid;
            if (HDEVNOTIFY watch = RegisterDeviceNotificationW(m_hwnd, &filter,
                                                               DEVICE_NOTIFY_WINDOW_HANDLE)) {
                m_classWatches.push_back(watch);
            }
        }
    }
    const HANDLE handle = reinterpret_cast<HANDLE>(port);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return 0;
    DEV_BROADCAST_HANDLE filter{};
    filter.dbch_size = sizeof filter;
    filter.dbch_devicetype = DBT_DEVTYP_HANDLE;
    filter.dbch_handle = handle;
    return reinterpret_cast<intptr_t>(
        RegisterDeviceNotificationW(m_hwnd, &filter, DEVICE_NOTIFY_WINDOW_HANDLE));
}

void Win32DialogWindow::UnregisterDeviceWatch(intptr_t registration) {
    UnregisterDeviceNotification(reinterpret_cast<HDEVNOTIFY>(registration));
}

}  // namespace orvane
