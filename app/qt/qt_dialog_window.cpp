#include "app/qt/qt_dialog_window.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include "app/dialog/banner_geometry.h"
#include "app/qt/about_dlg.h"
#include "app/qt/accessible_names.h"
#include "app/qt/status_line_accessible.h"
#include "app/qt/app_icon.h"
#include "app/qt/port_tooltips.h"
#include "platform/event_pump.h"
#include "platform/qt/edit_limit_cue.h"
#include "platform/qt/keyboard_filter.h"
#include "platform/qt/message_box.h"
#include "res/resources.h"

namespace orvane {
namespace {

QString Latin1(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string Bytes(const QString& text) { return text.toLatin1().toStdString(); }

}  // namespace

QtDialogWindow::QtDialogWindow(RemovalMonitorFactory removalMonitors)
    : QDialog(nullptr),
      m_systemMenu([this](unsigned command) {
          m_dlg.Route(DialogMessage::kSysCommand, 0, {command, 0});
      }),
      m_removalMonitors(std::move(removalMonitors)) {
    RegisterResourceData();
    // A top-level window with a resizable frame, a minimise box and no maximise box.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setObjectName(QStringLiteral("orvaneDialog"));
    m_controls = BuildDialog(*this, MainDialogTemplate());
    m_cbPort = m_controls.ItemAs<QComboBox>(IDC_COMBO_PORT);
    m_cbBaud = m_controls.ItemAs<QComboBox>(IDC_COMBO_BAUD);
    m_progress = m_controls.ItemAs<QProgressBar>(IDC_PROGRESS);
    // The bar paints its own background, so a step repaints the bar alone, not the dialog
    // (and its banner) beneath it.
    m_progress->setAutoFillBackground(true);
    // The template's initial items, as the dialog is created.
    for (std::string_view item : PortComboItems()) m_cbPort->addItem(QString::fromLatin1(item));
    for (std::string_view item : BaudComboItems()) m_cbBaud->addItem(QString::fromLatin1(item));

    for (int id : {IDC_BTN_OPEN, IDC_BTN_CLOSE_PORT, IDC_BTN_READ, IDC_BTN_WRITE}) {
        connect(m_controls.ItemAs<QPushButton>(id), &QPushButton::clicked, this,
                [this, id] { m_dlg.Route(DialogMessage::kClicked, id); });
    }
    connect(m_controls.ItemAs<QPushButton>(IDCANCEL), &QPushButton::clicked, this,
            &QDialog::reject);
    InstallEditLimitCue(m_controls.ItemAs<QLineEdit>(IDC_EDIT_FREQ));
    connect(m_controls.ItemAs<QLineEdit>(IDC_EDIT_FREQ), &QLineEdit::textChanged, this,
            [this] { m_dlg.Route(DialogMessage::kEditChange, IDC_EDIT_FREQ); });

    NameControlsForScreenReaders(*this, m_controls);
    InstallPortTooltips(m_cbPort);

    SetEventPump(&m_pump);
    // release: the watcher of any port this dialog opens posts to it.
    g_hNotifyWnd.store(&m_notify, std::memory_order_release);

    // The accelerators, applied by the keyboard filter in the dialog's own loop.
    m_keyboardFilter = new KeyboardFilter(
        this, AcceleratorTable(),
        [this](int command) { m_dlg.Route(DialogMessage::kCommand, command); },
        [this] { OpenSystemMenu(mapToGlobal(QPoint(0, 0))); });
    qApp->installEventFilter(m_keyboardFilter);
    m_hAccel = true;  // NOLINT(cppcoreguidelines-prefer-member-initializer): loaded with the filter

    // The dialog manager: initialise, then focus the first visible, enabled tab stop.
    if (m_dlg.OnInitDialog()) {
        for (const ControlTemplate& c : MainDialogTemplate().controls) {
            QWidget* w = GetDlgItem(c.id);
            if (c.tabStop && w != nullptr && !w->isHidden() && w->isEnabled()) {
                w->setFocus();
                break;
            }
        }
    }
}

QtDialogWindow::~QtDialogWindow() {
    if (m_modelessBox != nullptr) {
        m_modelessBox->disconnect();  // the logic it would report to goes with this window
        delete m_modelessBox;
    }
    // The port closes (and its watcher ends) while the notify target still exists.
    m_dlg.m_comm.Close();
    g_hNotifyWnd.store(nullptr, std::memory_order_release);
    SetEventPump(nullptr);
    if (m_keyboardFilter != nullptr) {
        qApp->removeEventFilter(m_keyboardFilter);
    }
}

// ---- IDialogWindow ---------------------------------------------------------------------------

void QtDialogWindow::EnableItem(int id, bool enable) { GetDlgItem(id)->setEnabled(enable); }

int QtDialogWindow::FocusedItem() {
    // The window's own focus child: it keeps it while a box of ours is active.
    const QWidget* focused = focusWidget();
    for (const ControlTemplate& c : MainDialogTemplate().controls) {
        if (focused != nullptr && GetDlgItem(c.id) == focused) return c.id;
    }
    return 0;
}

void QtDialogWindow::FocusItem(int id) {
    QWidget* item = GetDlgItem(id);
    if (item != nullptr && item->isEnabled()) item->setFocus(Qt::OtherFocusReason);
}

void QtDialogWindow::ShowItem(int id, bool show) { GetDlgItem(id)->setVisible(show); }

std::string QtDialogWindow::ItemText(int id) {
    QWidget* item = GetDlgItem(id);
    if (auto* combo = qobject_cast<QComboBox*>(item)) {
        return Bytes(combo->itemText(combo->currentIndex()));
    }
    if (auto* edit = qobject_cast<QLineEdit*>(item)) {
        return Bytes(edit->text());
    }
    if (auto* label = qobject_cast<QLabel*>(item)) {
        return Bytes(label->text());
    }
    return {};
}

void QtDialogWindow::SetItemText(int id, const std::string& text) {
    QWidget* item = GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(item)) {
        edit->setText(Latin1(text));  // reports the change at once (textChanged)
    } else if (auto* label = qobject_cast<QLabel*>(item)) {
        const QString before = label->text();
        label->setText(Latin1(text));
        if (id == IDC_STATIC_STATUS) AnnounceStatus(*label, before);
    }
}

void QtDialogWindow::LimitItemText(int id, int characters) {
    m_controls.ItemAs<QLineEdit>(id)->setMaxLength(characters);
}

void QtDialogWindow::SelectItem(int id, int index) {
    m_controls.ItemAs<QComboBox>(id)->setCurrentIndex(index);
}

void QtDialogWindow::SetProgressRange(int id, int low, int high) {
    m_controls.ItemAs<QProgressBar>(id)->setRange(low, high);
}

void QtDialogWindow::SetProgressPos(int id, int position) {
    // The bar is painted from the event loop, not here (platform/qt/smooth_progress_bar.h).
    m_controls.ItemAs<QProgressBar>(id)->setValue(position);
}

void QtDialogWindow::ShowMessage(const std::string& text, bool owned) {
    ShowMessageBox(owned ? this : nullptr, Latin1(text));
}

void QtDialogWindow::ShowModelessMessage(const std::string& text,
                                         std::function<void()> onClosed) {
    m_modelessBox = ShowModelessMessageBox(Latin1(text), std::move(onClosed));
}

void QtDialogWindow::RunAboutBox() {
    CAboutDlg about(this);
    about.exec();
}

void QtDialogWindow::AppendSystemMenuEntry(unsigned command, int stringId) {
    const std::string_view text = LoadResourceString(stringId);
    if (!text.empty()) {
        m_systemMenu.AppendSeparator();
        m_systemMenu.AppendItem(command,
                                QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
}

void QtDialogWindow::DefaultSysCommand(unsigned command) {
    switch (command & 0xFFF0u) {
        case SC_MINIMIZE:
            showMinimized();
            break;
        case SC_CLOSE:
            close();
            break;
        default:
            break;
    }
}

// The monitor and its notifier are made on the first OPEN and stay on as long as the window
// lives: CLOSE runs inside the notifier's own signal on the removal path, and a removal after
// the user's CLOSE still moves the state to 2 (with nothing else to do). The udev monitor
// cannot watch one port: the registration is the monitor itself.
intptr_t QtDialogWindow::RegisterDeviceWatch(intptr_t) {
    if (m_removalMonitor == nullptr) {
        m_removalMonitor = m_removalMonitors ? m_removalMonitors() : nullptr;
        if (m_removalMonitor == nullptr) {
            return 0;  // no udev: the port's own hang-up still reports a removal
        }
        m_removalNotifier = std::make_unique<QSocketNotifier>(m_removalMonitor->Fd(),
                                                              QSocketNotifier::Read);
        connect(m_removalNotifier.get(), &QSocketNotifier::activated, this, [this] {
            if (m_removalMonitor->TakeRemovals() > 0) {
                m_dlg.DefWindowProc(WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, 0);
            }
        });
    }
    m_removalMonitor->SkipEarlierRemovals();
    return m_removalMonitor->Fd();
}

void QtDialogWindow::UnregisterDeviceWatch(intptr_t) {
    // The monitor stays readable for the window's life (see above).
}

// ---- events ----------------------------------------------------------------------------------

bool QtDialogWindow::event(QEvent* event) {
    if (event->type() == kPortReceivedEvent) {
        m_dlg.Route(DialogMessage::kPortReceived, 0);
        return true;
    }
    if (event->type() == kWatcherMessageEvent) {
        m_dlg.OnWatcherMessage(static_cast<WatcherMessageEvent*>(event)->Text());
        return true;
    }
    if (event->type() == kPortHangUpEvent) {
        // The port's own hang-up counts as a removal notice.
        m_dlg.DefWindowProc(WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, 0);
        return true;
    }
    return QDialog::event(event);
}

void QtDialogWindow::OpenSystemMenu(const QPoint& globalPos) {
    m_systemMenu.Popup(this, globalPos);
}

void QtDialogWindow::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    constexpr Qt::WindowStates kRefused = Qt::WindowMaximized | Qt::WindowFullScreen;
    if (event->type() == QEvent::WindowStateChange && (windowState() & kRefused) != 0) {
        // After the window manager has finished the change it is answering.
        QTimer::singleShot(0, this, [this, kRefused] { setWindowState(windowState() & ~kRefused); });
    }
}

void QtDialogWindow::paintEvent(QPaintEvent* event) {
    m_paintRect = event->rect();
    OnPaint();
    if (m_hIcon.isNull() && !m_iconsQueued) {
        m_iconsQueued = true;
        QTimer::singleShot(0, this, [this] { SetIcons(); });
    }
}

void QtDialogWindow::OnPaint() {
    QPainter painter(this);
    if (isMinimized()) {
        const BannerExtent iconSize{32, 32};
        const BannerPoint at =
            CentredIconPosition({width(), height()}, iconSize);
        painter.drawPixmap(QPoint(at.x, at.y), m_hIcon.pixmap(QSize(32, 32)));
        return;
    }
    // The window rectangle's right edge in client coordinates (frame included).
    const int windowRight = frameGeometry().x() + frameGeometry().width() - geometry().x();
    const BannerExtent banner = BannerSize(windowRight);
    m_lastBannerSize = QSize(banner.width, banner.height);
    const QRect bannerRect(QPoint(0, 0), m_lastBannerSize);
    if (m_paintRect.intersects(bannerRect)) {
        painter.drawPixmap(bannerRect, Banner());
    }
}

const QPixmap& QtDialogWindow::Banner() {
    // Loaded and masked once, on the first paint that shows it; RGB(255, 0, 255) shows the
    // background through.
    if (m_banner.isNull()) {
        m_banner = QPixmap(QString::fromLatin1(kBannerResource));
        m_banner.setMask(m_banner.createMaskFromColor(QColor(255, 0, 255), Qt::MaskInColor));
    }
    return m_banner;
}

void QtDialogWindow::SetIcons() {
    m_hIcon = AppIcon();
    setWindowIcon(m_hIcon);
}

void QtDialogWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_centred) {
        m_centred = true;
        if (const QScreen* s = screen()) {
            move(s->availableGeometry().center() - rect().center());
        }
    }
}

void QtDialogWindow::contextMenuEvent(QContextMenuEvent* event) {
    // Only the dialog's own background and banner; controls keep their own menus.
    if (childAt(event->pos()) == nullptr) {
        OpenSystemMenu(event->globalPos());
    }
}

void QtDialogWindow::keyPressEvent(QKeyEvent* event) {
    // Keys that reach the dialog itself (during a paced wait, when the filter stands aside)
    // neither press a default button nor end the dialog.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

}  // namespace orvane
