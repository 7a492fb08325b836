// The main dialog's window on Win32: the dialog resource IDD_ORVANE_DIALOG (res/orvane.rc),
// run in a modal loop of its own that applies the keyboard filter (Enter, Escape and Space
// discarded; the F1/F2 accelerators) before the dialog manager; every event is routed to the
// dialog's logic (app/dialog/orvane_dlg.h), which reaches the controls by id through this
// window. It paints the banner, hears of removed devices through WM_DEVICECHANGE, and takes
// the watcher's posts as window messages. User-interface thread.
#pragma once

#include <windows.h>
#include <dbt.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/dialog/orvane_dlg.h"
#include "platform/win32/hwnd_port_notify.h"
#include "platform/win32/win32_event_loop.h"

namespace orvane {

class Win32DialogWindow : public IDialogWindow {
public:
    explicit Win32DialogWindow(HINSTANCE instance);
    ~Win32DialogWindow() override;
    Win32DialogWindow(const Win32DialogWindow&) = delete;
    Win32DialogWindow& operator=(const Win32DialogWindow&) = delete;

    // Creates the dialog and runs it until it ends (CLOSE, the close box, Alt+F4). When
    // `controlMapPath` is given, writes where each control is on the screen once shown.
    // False when the dialog could not be created.
    bool Run(const std::string& controlMapPath);

    COrvaneDlg& Dlg() { return m_dlg; }

    // ---- IDialogWindow ----
    void EnableItem(int id, bool enable) override;
    int FocusedItem() override;
    void FocusItem(int id) override;
    void ShowItem(int id, bool show) override;
    std::string ItemText(int id) override;
    void SetItemText(int id, const std::string& text) override;
    void LimitItemText(int id, int characters) override;
    void SelectItem(int id, int index) override;
    void SetProgressRange(int id, int low, int high) override;
    void SetProgressPos(int id, int position) override;
    void ShowMessage(const std::string& text, bool owned) override;
    void ShowModelessMessage(const std::string& text, std::function<void()> onClosed) override;
    void RunAboutBox() override;
    void AppendSystemMenuEntry(unsigned command, int stringId) override;
    void DefaultSysCommand(unsigned command) override;
    intptr_t RegisterDeviceWatch(intptr_t port) override;
    void UnregisterDeviceWatch(intptr_t registration) override;

private:
    enum class Filtered { kDiscard, kDispatchOnly, kDefault };

    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnInitDialog();
    void OnCommand(WPARAM wParam, LPARAM lParam);
    void OnPaint();
    // Whether a DBT_DEVICEREMOVECOMPLETE notice (its lParam) counts as a device going away:
    // a software device's interface does not (serial/removal_rule.h), every other notice does.
    bool RemovalCounts(LPARAM lParam) const;
    // Whether a device notice (its lParam) is about the open port's own handle.
    bool IsPortHandleNotice(LPARAM lParam) const;
    // The keyboard filter of the dialog's own loop (not of the paced waits).
    Filtered PreTranslateMessage(MSG& msg);
    // Enter, Escape and Space pressed in the dialog: discarded in every loop.
    bool IsDiscardedKey(const MSG& msg) const;
    void WriteControlMap();
    // Sends the progress position last asked for, if the bar does not show it yet.
    void ShowBarPosition();

    HINSTANCE m_instance;
    HWND m_hwnd = nullptr;
    HACCEL m_hAccel = nullptr;
    HICON m_hIcon = nullptr;
    HICON m_hSmallIcon = nullptr;
    HBITMAP m_banner = nullptr;  // IDB_BANNER, loaded on the first paint that shows it
    bool m_ended = false;
    bool m_defaultSysCommand = false;
    std::string m_controlMapPath;
    std::vector<HDEVNOTIFY> m_classWatches;  // the device classes, registered on first OPEN
    Win32EventLoop m_loop;                   // the paced waits' pump
    HwndPortNotify m_notify;
    static constexpr std::chrono::milliseconds kBarInterval{33};
    int m_barId = 0;       // the progress bar's id, once a position was asked for
    int m_barWanted = -1;  // the position last asked for
    int m_barShown = -1;   // the position the bar shows
    std::chrono::steady_clock::time_point m_barShownAt;
    // The modeless box: set by its thread once the user has closed it (release/acquire, before
    // WM_APP_MODELESS_CLOSED is posted), and what to run then.
    std::shared_ptr<std::atomic<bool>> m_modelessDone;
    std::function<void()> m_modelessClosed;
    COrvaneDlg m_dlg{*this};
};

}  // namespace orvane
