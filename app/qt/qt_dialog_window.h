// The main dialog's window on Qt: builds its controls from template IDD_ORVANE_DIALOG, routes
// every event to the dialog's logic (app/dialog/orvane_dlg.h), gives the logic its controls by
// id, and paints the banner. It owns the logic, the paced waits' Qt pump and the target of the
// watcher's posts. User-interface thread.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <memory>
#include <string>

#include "app/dialog/orvane_dlg.h"
#include "platform/qt/dialog_builder.h"
#include "platform/qt/qt_event_pump.h"
#include "platform/qt/qt_port_notify.h"
#include "platform/qt/system_menu.h"
#include "serial/removal_monitor.h"

class QComboBox;
class QMessageBox;
class QProgressBar;
class QSocketNotifier;

namespace orvane {

class KeyboardFilter;

class QtDialogWindow : public QDialog, public IDialogWindow {
    Q_DISABLE_COPY_MOVE(QtDialogWindow)

public:
    // `removalMonitors` makes the device-removal monitor on the first OPEN.
    explicit QtDialogWindow(RemovalMonitorFactory removalMonitors = &RemovalMonitor::Create);
    ~QtDialogWindow() override;

    COrvaneDlg& Dlg() { return m_dlg; }
    QWidget* GetDlgItem(int id) const { return m_controls.Item(id); }
    void OpenSystemMenu(const QPoint& globalPos);
    // The banner's size at the last full paint (empty before).
    QSize LastBannerSize() const { return m_lastBannerSize; }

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

    bool m_hAccel = false;  // the accelerator table is loaded
    QIcon m_hIcon;          // IDR_MAINFRAME; set after the first paint
    QComboBox* m_cbPort = nullptr;
    QComboBox* m_cbBaud = nullptr;
    QProgressBar* m_progress = nullptr;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The window has no maximise box; a window manager that maximises it anyway (a button of
    // its own, a double-click on the title bar) finds it back in its normal state.
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnPaint();
    const QPixmap& Banner();
    void SetIcons();

    DialogControls m_controls;
    SystemMenu m_systemMenu;
    QtEventPump m_pump;  // the paced waits' pump while this window runs
    QtPortNotify m_notify{this};
    KeyboardFilter* m_keyboardFilter = nullptr;
    RemovalMonitorFactory m_removalMonitors;
    std::unique_ptr<RemovalMonitor> m_removalMonitor;    // made on the first OPEN
    std::unique_ptr<QSocketNotifier> m_removalNotifier;  // declared after: deleted first
    bool m_centred = false;
    bool m_iconsQueued = false;
    QSize m_lastBannerSize;
    QRect m_paintRect;  // the area the current paint event covers
    QPixmap m_banner;   // IDB_BANNER, masked; loaded on first use
    QPointer<QMessageBox> m_modelessBox;  // the watcher's box while it is up
    COrvaneDlg m_dlg{*this};
};

}  // namespace orvane
