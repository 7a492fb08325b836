// What the main dialog's logic (app/dialog/orvane_dlg.h) needs from the window that shows it,
// and nothing more: its controls by control id, its boxes and menus, and the platform's watch
// for removed devices. The Qt window (app/qt/) and the Win32 window (app/win32/) implement it;
// the logic's tests implement it with a recorder.
//
// Every call comes on the user-interface thread. Texts are 8-bit, byte for byte as the
// controls hold them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace orvane {

class IDialogWindow {
public:
    virtual ~IDialogWindow() = default;

    // ---- controls by id ----
    virtual void EnableItem(int id, bool enable) = 0;
    virtual void ShowItem(int id, bool show) = 0;
    // An edit's text, a drop-down list's selected item text, a static's text.
    virtual std::string ItemText(int id) = 0;
    // Replaces the text. An edit reports the change (EN_CHANGE) as the toolkit does, at once.
    virtual void SetItemText(int id, const std::string& text) = 0;
    virtual void LimitItemText(int id, int characters) = 0;
    virtual void SelectItem(int id, int index) = 0;
    virtual void SetProgressRange(int id, int low, int high) = 0;
    virtual void SetProgressPos(int id, int position) = 0;
    // The control that has the keyboard focus (0 when none of the dialog's has it), and
    // giving it to a control.
    virtual int FocusedItem() = 0;
    virtual void FocusItem(int id) = 0;

    // ---- boxes and menus ----
    // A modal box with one OK button and the warning icon, the program's name as caption;
    // over the dialog when `owned`, without an owner otherwise. Returns once it is closed.
    virtual void ShowMessage(const std::string& text, bool owned) = 0;
    // A box like ShowMessage's but without an owner and without blocking anything: it returns
    // at once, the dialog stays usable while the box is up, and `onClosed` runs on the
    // user-interface thread once the user has closed it (not when the window goes away
    // first). The watcher's messages use it, as they came from a thread of their own.
    virtual void ShowModelessMessage(const std::string& text, std::function<void()> onClosed) = 0;
    // Runs the about box modally.
    virtual void RunAboutBox() = 0;
    // Appends a separator and an entry with `command` and string `stringId` to the system
    // menu, unless the string is empty.
    virtual void AppendSystemMenuEntry(unsigned command, int stringId) = 0;
    // The system commands the dialog leaves to the platform (minimise, close, ...).
    virtual void DefaultSysCommand(unsigned command) = 0;

    // ---- the removal watch ----
    // Starts hearing of removed devices (and of `port` where the platform can watch a handle);
    // the notices come back as DefWindowProc(WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, 0).
    // Returns the registration, 0 when there is none.
    virtual intptr_t RegisterDeviceWatch(intptr_t port) = 0;
    virtual void UnregisterDeviceWatch(intptr_t registration) = 0;
};

}  // namespace orvane
