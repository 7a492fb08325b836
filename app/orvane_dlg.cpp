#include "app/orvane_dlg.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QToolTip>

#include "app/about_dlg.h"
#include "app/app_icon.h"
#include "app/banner_geometry.h"
#include "app/port_tooltips.h"
#include "exchange/exchange_guard.h"
#include "exchange/paced_wait.h"
#include "exchange/read_exchange.h"
#include "exchange/write_exchange.h"
#include "platform/event_pump.h"
#include "platform/qt/keyboard_filter.h"
#include "platform/qt/message_box.h"
#include "protocol/frame_marks.h"
#include "protocol/setting_rules.h"
#include "res/resources.h"

namespace orvane {

int32_t g_nUsbState = 0;

namespace {

QString Latin1(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string Bytes(const QString& text) { return text.toLatin1().toStdString(); }

}  // namespace

COrvaneDlg::COrvaneDlg(RemovalMonitorFactory removalMonitors)
    : QDialog(nullptr),
      m_systemMenu(
          [this](unsigned command) { Route(DialogMessage::kSysCommand, 0, {command, 0}); }),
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
    BuildEventTable();

    for (int id : {IDC_BTN_OPEN, IDC_BTN_CLOSE_PORT, IDC_BTN_READ, IDC_BTN_WRITE}) {
        connect(m_controls.ItemAs<QPushButton>(id), &QPushButton::clicked, this,
                [this, id] { Route(DialogMessage::kClicked, id); });
    }
    connect(m_controls.ItemAs<QPushButton>(IDCANCEL), &QPushButton::clicked, this,
            &QDialog::reject);
    connect(m_controls.ItemAs<QLineEdit>(IDC_EDIT_FREQ), &QLineEdit::textChanged, this, [this] {
        if (!m_inUpdateData) Route(DialogMessage::kEditChange, IDC_EDIT_FREQ);
    });

    // Accessible names and descriptions for screen readers and UI automation.
    auto* status = m_controls.ItemAs<QLabel>(IDC_STATIC_STATUS);
    status->setAccessibleDescription(QStringLiteral("Status"));
    m_cbPort->setAccessibleDescription(QStringLiteral("Port"));
    m_cbBaud->setAccessibleDescription(QStringLiteral("Data rate"));
    GetDlgItem(IDC_EDIT_FREQ)->setAccessibleDescription(QStringLiteral("Frequency"));
    m_progress->setAccessibleDescription(QStringLiteral("Progress"));
    InstallPortTooltips(m_cbPort);

    SetEventPump(&m_pump);
    // release: the watcher of any port this dialog opens posts to it.
    g_hNotifyWnd.store(&m_notify, std::memory_order_release);

    // The dialog manager: initialise, then focus the first visible, enabled tab stop.
    if (OnInitDialog()) {
        for (const ControlTemplate& c : MainDialogTemplate().controls) {
            QWidget* w = GetDlgItem(c.id);
            if (c.tabStop && w != nullptr && !w->isHidden() && w->isEnabled()) {
                w->setFocus();
                break;
            }
        }
    }
}

COrvaneDlg::~COrvaneDlg() {
    // The port closes (and its watcher ends) while the notify target still exists.
    m_comm.Close();
    g_hNotifyWnd.store(nullptr, std::memory_order_release);
    SetEventPump(nullptr);
    if (m_keyboardFilter != nullptr) {
        qApp->removeEventFilter(m_keyboardFilter);
    }
}

void COrvaneDlg::BuildEventTable() {
    using M = DialogMessage;
    auto v = [](auto f) { return [f](const MessageArgs&) -> intptr_t { f(); return 0; }; };
    m_eventTable.Add(M::kSysCommand, 0, [this](const MessageArgs& a) -> intptr_t {
        OnSysCommand(a.wParam, a.lParam);
        return 0;
    });
    m_eventTable.Add(M::kPaint, 0, v([this] { OnPaint(); }));
    // Qt has no drag icon of its own to ask for; the entry keeps the table complete.
    m_eventTable.Add(M::kQueryDragIcon, 0, v([this] { (void)OnQueryDragIcon(); }));
    m_eventTable.Add(M::kClicked, IDC_BTN_OPEN, v([this] { OnBnClickedBtnOpen(); }));
    m_eventTable.Add(M::kClicked, IDC_BTN_CLOSE_PORT, v([this] { OnBnClickedBtnClosePort(); }));
    m_eventTable.Add(M::kPortReceived, 0, [this](const MessageArgs&) -> intptr_t {
        return OnPortReceived();
    });
    m_eventTable.Add(M::kEditChange, IDC_EDIT_FREQ, v([this] { OnEnChangeEditFreq(); }));
    m_eventTable.Add(M::kClicked, IDC_BTN_READ, v([this] { OnBnClickedBtnRead(); }));
    m_eventTable.Add(M::kClicked, IDC_BTN_WRITE, v([this] { OnBnClickedBtnWrite(); }));
    m_eventTable.Add(M::kCommand, ID_ACCEL_READ, v([this] { OnAccelRead(); }));
    m_eventTable.Add(M::kCommand, ID_ACCEL_WRITE, v([this] { OnAccelWrite(); }));
}

bool COrvaneDlg::Route(DialogMessage message, int id, const MessageArgs& args) {
    return m_eventTable.Dispatch(message, id, args);
}

bool COrvaneDlg::OnInitDialog() {
    // 1. Base initialisation: the combo boxes' initial items, then the data exchange.
    for (std::string_view item : PortComboItems()) m_cbPort->addItem(QString::fromLatin1(item));
    for (std::string_view item : BaudComboItems()) m_cbBaud->addItem(QString::fromLatin1(item));
    UpdateData(false);
    // 2. The system menu's About entry.
    const std::string_view about = LoadResourceString(IDS_ABOUTBOX);
    if (!about.empty()) {
        m_systemMenu.AppendSeparator();
        m_systemMenu.AppendItem(IDM_ABOUTBOX, QString::fromUtf8(about.data(),
                                                                static_cast<qsizetype>(about.size())));
    }
    // 3. The window's icons: set once the window has first been painted (SetIcons), so that
    // decoding them does not delay the window's appearance.
    // 4. The disconnected state's differences from the template.
    GetDlgItem(IDC_BTN_CLOSE_PORT)->hide();
    for (int id : {IDC_EDIT_FREQ, IDC_COMBO_BAUD, IDC_BTN_WRITE, IDC_BTN_READ}) {
        GetDlgItem(id)->setEnabled(false);
    }
    // 5, 6. The frequency edit: at most seven characters, first value (runs the live check).
    auto* edit = m_controls.ItemAs<QLineEdit>(IDC_EDIT_FREQ);
    edit->setMaxLength(static_cast<int>(kFrequencyTextLength));
    edit->setText(QStringLiteral("4575750"));
    // 7. First items of both combos.
    m_cbPort->setCurrentIndex(0);
    m_cbBaud->setCurrentIndex(0);
    // 8. Progress bar range and position.
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    // 9. The watcher's notify target is set in the constructor (g_hNotifyWnd).
    // 10. The frame marks.
    InitFrameMarks();
    // 11. The accelerators, applied by the keyboard filter in the dialog's own loop.
    m_keyboardFilter = new KeyboardFilter(
        this, AcceleratorTable(), [this](int command) { Route(DialogMessage::kCommand, command); },
        [this] { OpenSystemMenu(mapToGlobal(QPoint(0, 0))); });
    qApp->installEventFilter(m_keyboardFilter);
    m_hAccel = true;
    return true;
}

void COrvaneDlg::UpdateData(bool saveAndValidate) {
    auto* edit = m_controls.ItemAs<QLineEdit>(IDC_EDIT_FREQ);
    if (saveAndValidate) {
        m_strFrequency = Bytes(edit->text());
        return;
    }
    const QString text = Latin1(m_strFrequency);
    if (edit->text() != text) {
        m_inUpdateData = true;
        edit->setText(text);
        m_inUpdateData = false;
    }
}

void COrvaneDlg::SetControlState(std::string text) {
    bool connected;
    if (text == "true") {
        connected = true;
    } else if (text == "false") {
        connected = false;
    } else {
        return;
    }
    GetDlgItem(IDC_COMBO_PORT)->setEnabled(!connected);
    GetDlgItem(IDC_BTN_OPEN)->setVisible(!connected);
    GetDlgItem(IDC_BTN_CLOSE_PORT)->setVisible(connected);
    GetDlgItem(IDC_EDIT_FREQ)->setEnabled(connected);
    GetDlgItem(IDC_COMBO_BAUD)->setEnabled(connected);
    // READ and WRITE follow "connected and idle": an exchange that runs enables them itself
    // when it ends.
    const bool exchangesAllowed = connected && !IsExchangeRunning();
    GetDlgItem(IDC_BTN_WRITE)->setEnabled(exchangesAllowed);
    GetDlgItem(IDC_BTN_READ)->setEnabled(exchangesAllowed);
}

void COrvaneDlg::OnBnClickedBtnOpen() {
    const std::string name = Bytes(m_cbPort->itemText(m_cbPort->currentIndex()));
    if (m_comm.m_bPortOpen.load(std::memory_order_acquire)) {
        ShowMessageBox(this, QStringLiteral("Port Open Error"));
        return;
    }
    if (m_comm.Open(name, 9600, 8, TWOSTOPBITS, NOPARITY)) {
        SetControlState("true");
        RegisterPortWatch();
        g_nUsbState = 1;
    } else {
        ShowMessageBox(this, QStringLiteral("Port Open Error"));
    }
}

void COrvaneDlg::OnBnClickedBtnClosePort() {
    if (!m_comm.m_bPortOpen.load(std::memory_order_acquire)) {
        return;
    }
    m_hPortWatch = 0;
    DisarmPortWatch();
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
        CAboutDlg about(this);
        about.exec();
        return;
    }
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

void COrvaneDlg::OnPaint() {
    QPainter painter(this);
    if (isMinimized()) {
        const QSize iconSize(32, 32);
        painter.drawPixmap(CentredIconPosition(size(), iconSize), m_hIcon.pixmap(iconSize));
        return;
    }
    // The window rectangle's right edge in client coordinates (frame included).
    const int windowRight = frameGeometry().x() + frameGeometry().width() - geometry().x();
    m_lastBannerSize = BannerSize(windowRight);
    const QRect bannerRect(QPoint(0, 0), m_lastBannerSize);
    if (m_paintRect.intersects(bannerRect)) {
        painter.drawPixmap(bannerRect, Banner());
    }
}

const QPixmap& COrvaneDlg::Banner() {
    // Loaded and masked once, on the first paint that shows it; RGB(255, 0, 255) shows the
    // background through.
    if (m_banner.isNull()) {
        m_banner = QPixmap(QString::fromLatin1(kBannerResource));
        m_banner.setMask(m_banner.createMaskFromColor(QColor(255, 0, 255), Qt::MaskInColor));
    }
    return m_banner;
}

void COrvaneDlg::EnableExchangeButtons(bool enable) {
    GetDlgItem(IDC_BTN_READ)->setEnabled(enable);
    GetDlgItem(IDC_BTN_WRITE)->setEnabled(enable);
}

void COrvaneDlg::SetStatusText(const std::string& text) {
    auto* status = m_controls.ItemAs<QLabel>(IDC_STATIC_STATUS);
    status->setText(Latin1(text));
    status->setAccessibleName(Latin1(text));
}

void COrvaneDlg::SetProgressPos(int position) {
    // Painted by the event loop's next pass (inside the paced wait, coalesced with any other
    // update), not synchronously here: a synchronous paint at every step made each step late.
    m_progress->setValue(position);
}

void COrvaneDlg::ShowResultBox(const std::string& text) { ShowMessageBox(this, Latin1(text)); }

std::string COrvaneDlg::DataRateText() {
    return Bytes(m_cbBaud->itemText(m_cbBaud->currentIndex()));
}

std::string COrvaneDlg::FrequencyText() {
    return Bytes(m_controls.ItemAs<QLineEdit>(IDC_EDIT_FREQ)->text());
}

void COrvaneDlg::OpenSystemMenu(const QPoint& globalPos) { m_systemMenu.Popup(this, globalPos); }

bool COrvaneDlg::event(QEvent* event) {
    if (event->type() == kPortReceivedEvent) {
        Route(DialogMessage::kPortReceived, 0);
        return true;
    }
    if (event->type() == kWatcherMessageEvent) {
        // The watcher's own messages have no owner window. While this one is up the watcher
        // counts further drops instead of posting them: one box at a time.
        ShowMessageBox(nullptr,
                       Latin1(static_cast<WatcherMessageEvent*>(event)->Text()));
        m_comm.WatcherMessageSeen();
        return true;
    }
    if (event->type() == kPortHangUpEvent) {
        // The port's own hang-up counts as a removal notice.
        DefWindowProc(WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, 0);
        return true;
    }
    return QDialog::event(event);
}

void COrvaneDlg::paintEvent(QPaintEvent* event) {
    m_paintRect = event->rect();
    Route(DialogMessage::kPaint, 0);
    if (m_hIcon.isNull() && !m_iconsQueued) {
        m_iconsQueued = true;
        QTimer::singleShot(0, this, [this] { SetIcons(); });
    }
}

void COrvaneDlg::SetIcons() {
    m_hIcon = AppIcon();
    setWindowIcon(m_hIcon);
}

void COrvaneDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_centred) {
        m_centred = true;
        if (const QScreen* s = screen()) {
            move(s->availableGeometry().center() - rect().center());
        }
    }
}

void COrvaneDlg::contextMenuEvent(QContextMenuEvent* event) {
    // Only the dialog's own background and banner; controls keep their own menus.
    if (childAt(event->pos()) == nullptr) {
        OpenSystemMenu(event->globalPos());
    }
}

void COrvaneDlg::keyPressEvent(QKeyEvent* event) {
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
