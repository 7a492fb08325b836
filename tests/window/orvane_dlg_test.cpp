// The main window through its real widgets, on the offscreen platform, against the simulated
// module.
#include <QClipboard>
#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollBar>
#include <QFile>
#include <QGroupBox>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <thread>

#include "app/qt/about_dlg.h"
#include "app/dialog/banner_geometry.h"
#include "app/qt/port_tooltips.h"
#include "app/qt/qt_dialog_window.h"
#include "platform/qt/dialog_builder.h"
#include "platform/event_pump.h"
#include "platform/qt/edit_limit_cue.h"
#include "platform/qt/template_style.h"
#include "exchange/paced_wait.h"
#include "res/resource_ids.h"
#include "tests/window/fake_removal_monitor.h"
#include "tests/window/modal_closer.h"
#include "tests/window/window_input.h"
#include "tools/sim/sim_module.h"

using namespace orvane;

// Drives the real dialog with synthetic clicks and keys and checks the outcome on its widgets, in
// the dialog's state and in the frames the simulated module received. Every test gets a new dialog
// from init() and loses it in cleanup(); one that needs a device calls StartModule() and then
// Open(), in that order, because the port's path comes from an environment variable set by the
// former. Exchanges wait in nested event loops, so a click on READ or WRITE returns once the
// exchange is over. Code that must act in the middle hangs on the progress bar's valueChanged
// signal or on the box closer's whileOpen hook.
class OrvaneDlgTest : public QObject {
    Q_OBJECT

private:
    // Null until StartModule(): tests that need no device run without one.
    std::unique_ptr<sim::SimModule> m_sim;
    // The factory handed to the dialog keeps this object's address, and the monitors it makes read
    // this object's descriptor.
    std::unique_ptr<test::FakeRemovals> m_removals;  // outlives the dialog
    std::unique_ptr<QtDialogWindow> m_dlg;
    // Polls from a timer in the test's own thread, so it can act only while some event loop runs:
    // a nested one in a click, or a QTRY wait.
    std::unique_ptr<test::ModalCloser> m_closer;

    // The ring overflows by construction: while the user-interface thread does not drain it
    // (it handles no event here), a flooding device fills it and the watcher drops chunks.
    void OverflowWithoutDraining() {
        // The count at entry is the baseline, so a second call in the same test waits for a new
        // drop and is not satisfied by the earlier ones.
        const uint32_t dropped = m_dlg->Dlg().m_comm.RxDroppedChunks();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (m_dlg->Dlg().m_comm.RxDroppedChunks() <= dropped) {
            // A failed QVERIFY2 returns from this helper alone; the test is marked as failed, but
            // its caller goes on with the next statement.
            QVERIFY2(std::chrono::steady_clock::now() < deadline, "no chunk was dropped");
            // A plain sleep, not QTest::qWait, which would run the event loop and let the dialog
            // drain the ring.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // What a tooltip shows, as plain text.
    static QString Shown(const QString& tip) {
        // Going through a document undoes the escaping and drops real markup: "&lt;b&gt;" comes
        // back as "<b>", while "<b>x</b>" comes back as "x". A string that was not escaped
        // therefore shows up as missing text.
        QTextDocument document;
        document.setHtml(tip);
        return document.toPlainText();
    }
    // The cast yields null when the id is not a push button, and callers use the result unchecked,
    // so pass button ids only.
    QPushButton* Button(int id) { return qobject_cast<QPushButton*>(m_dlg->GetDlgItem(id)); }
    QLineEdit* Edit() { return qobject_cast<QLineEdit*>(m_dlg->GetDlgItem(IDC_EDIT_FREQ)); }
    QString Status() {
        return qobject_cast<QLabel*>(m_dlg->GetDlgItem(IDC_STATIC_STATUS))->text();
    }
    // Makes COM1, the port selected at start, lead to a new simulated module. The dialog exists
    // already at this point, so the mapping takes effect only because the variable is looked up
    // later, when the port is opened.
    void StartModule(sim::SimOptions options = {}) {
        m_sim = std::make_unique<sim::SimModule>(std::move(options));
        QVERIFY(m_sim->Start());
        // Set after Start() has succeeded, since the path is that of the running module. The
        // variable belongs to the whole process and stays until it is overwritten or init()
        // removes it.
        qputenv("ORVANE_COM1", QByteArray::fromStdString(m_sim->SlavePath()));
    }
    // The check follows the click with no wait between them: opening has to be complete when the
    // click has been handled.
    void Open() {
        test::ClickAt(Button(IDC_BTN_OPEN));
        QVERIFY(m_dlg->Dlg().IsPortOpen());
    }
    // Uses isHidden() and not isVisible(): the former tells whether the button itself was hidden,
    // so the answer stays the same when the whole dialog is hidden.
    bool ConnectedState() {
        return !m_dlg->m_cbPort->isEnabled() && Button(IDC_BTN_OPEN)->isHidden() &&
               !Button(IDC_BTN_CLOSE_PORT)->isHidden() && Edit()->isEnabled() &&
               m_dlg->m_cbBaud->isEnabled() && Button(IDC_BTN_READ)->isEnabled() &&
               Button(IDC_BTN_WRITE)->isEnabled();
    }
    // Not the plain negation of ConnectedState(): all seven conditions have to be the other way
    // round, so a dialog that switched just some of its controls is in neither state.
    bool DisconnectedState() {
        return m_dlg->m_cbPort->isEnabled() && !Button(IDC_BTN_OPEN)->isHidden() &&
               Button(IDC_BTN_CLOSE_PORT)->isHidden() && !Edit()->isEnabled() &&
               !m_dlg->m_cbBaud->isEnabled() && !Button(IDC_BTN_READ)->isEnabled() &&
               !Button(IDC_BTN_WRITE)->isEnabled();
    }
    // Every visible, enabled control of the template that is under its own centre (or has a
    // child there); returns the ids of those that are covered by something else.
    std::vector<int> CoveredControls() {
        std::vector<int> covered;
        for (int id : {IDCANCEL, IDC_BTN_OPEN, IDC_COMBO_PORT, IDC_BTN_CLOSE_PORT, IDC_COMBO_BAUD,
                       IDC_EDIT_FREQ, IDC_BTN_READ, IDC_BTN_WRITE, IDC_PROGRESS}) {
            QWidget* control = m_dlg->GetDlgItem(id);
            // OPEN and the port's CLOSE have the same geometry, so the hidden one of the two would
            // be reported as covered by the other. Disabled controls are passed over too, which is
            // why a full check needs a call in both states.
            if (control->isHidden() || !control->isEnabled()) continue;
            // childAt() passes over widgets that are transparent for the mouse, so a label or
            // group box lying over a control counts as a cover only if it would really take the
            // click.
            QWidget* hit = m_dlg->childAt(test::CentreInWindow(control));
            // A hit on a part inside the control counts as the control. With no widget at that
            // point `hit` is null, isAncestorOf() gives false and the control is reported.
            if (hit != control && !control->isAncestorOf(hit)) covered.push_back(id);
        }
        return covered;
    }
    // The process's resident memory in KiB, or 0 when the file cannot be opened or has no such
    // line.
    static long ResidentKiB() {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly)) return 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            // For "VmRSS:   12345 kB", mid(6) cuts the label, trimmed() the padding, and the first
            // part before a blank is "12345".
            if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
        }
        return 0;
    }
    // One text per box in the order they came up; a box that is not a message box adds an empty
    // one. Comparing the whole list thus also proves that no further box appeared.
    std::vector<QString> BoxTexts() {
        std::vector<QString> texts;
        for (const auto& box : m_closer->boxes) texts.push_back(box.text);
        return texts;
    }

private slots:
    void init() {
        // This global and the environment variable below outlive a dialog, so what the previous
        // test left in them has to be wiped before the new dialog is built.
        g_nUsbState = 0;
        qunsetenv("ORVANE_COM1");
        m_closer = std::make_unique<test::ModalCloser>();
        m_removals = std::make_unique<test::FakeRemovals>();
        // Built after the removals object, whose factory it takes.
        m_dlg = std::make_unique<QtDialogWindow>(m_removals->Factory());
        m_dlg->show();
        // Clicks and focus checks need a window that is really up; activating it next lets
        // QApplication::focusWidget() report the focused control, as it is null while no window is
        // active.
        QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
        m_dlg->activateWindow();
    }
    // Runs after a failed test too. The dialog goes first, while the removal descriptor and the
    // module its port may still be connected to exist; the closer goes last, so it is there for as
    // long as the dialog is.
    void cleanup() {
        m_dlg.reset();
        m_removals.reset();
        m_sim.reset();
        m_closer.reset();
    }

    void startState() {
        QCOMPARE(m_dlg->windowTitle(), QStringLiteral("Orvane V1.0"));
        QCOMPARE(m_dlg->m_cbPort->currentText(), QStringLiteral("COM1"));
        QCOMPARE(m_dlg->m_cbBaud->currentText(), QStringLiteral("512"));
        QCOMPARE(Edit()->text(), QStringLiteral("4575750"));
        // The frequency is held twice, in the edit and in the dialog's own string; both must start
        // out the same.
        QCOMPARE(QString::fromStdString(m_dlg->Dlg().m_strFrequency), QStringLiteral("4575750"));
        QCOMPARE(Edit()->maxLength(), 7);
        QCOMPARE(Status(), QString());
        QCOMPARE(m_dlg->m_progress->value(), 0);
        QCOMPARE(m_dlg->m_progress->minimum(), 0);
        QCOMPARE(m_dlg->m_progress->maximum(), 100);
        QVERIFY(DisconnectedState());
        QVERIFY(m_dlg->GetDlgItem(IDOK)->isHidden());
        // The two buttons share one place, and the connection state decides which of them shows.
        QCOMPARE(Button(IDC_BTN_OPEN)->geometry(), Button(IDC_BTN_CLOSE_PORT)->geometry());
        // Nothing has been clicked yet, so this is the focus the dialog gives itself when shown.
        QCOMPARE(QApplication::focusWidget(), m_dlg->GetDlgItem(IDCANCEL));
        QVERIFY(m_dlg->m_hAccel);
        QCOMPARE(g_nUsbState, 0);
        QVERIFY(!(m_dlg->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(m_dlg->windowFlags() & Qt::WindowMinimizeButtonHint);
    }

    void comboContents() {
        QCOMPARE(m_dlg->m_cbPort->count(), 50);
        for (int i = 0; i < 50; ++i) {
            // Row numbers start at 0 and port numbers at 1: row 0 is COM1, row 49 is COM50.
            QCOMPARE(m_dlg->m_cbPort->itemText(i), QStringLiteral("COM%1").arg(i + 1));
        }
        QCOMPARE(m_dlg->m_cbBaud->count(), 2);
        QCOMPARE(m_dlg->m_cbBaud->itemText(0), QStringLiteral("512"));
        QCOMPARE(m_dlg->m_cbBaud->itemText(1), QStringLiteral("1200"));
        QVERIFY(!m_dlg->m_cbPort->isEditable());
        QVERIFY(!m_dlg->m_cbBaud->isEditable());
    }

    // Two passes, because CoveredControls() skips what is hidden or disabled. The first sees the
    // port list and OPEN; the second sees the port's CLOSE, the rate list, the edit, READ and
    // WRITE, which are out of use until a port is open.
    void everyEnabledControlIsUnderItsOwnCentre() {
        QCOMPARE(CoveredControls(), std::vector<int>{});
        StartModule();
        Open();
        QVERIFY(ConnectedState());
        QCOMPARE(CoveredControls(), std::vector<int>{});
    }

    void pointerGoesThroughGroupBoxesAndLabels() {
        // A click on a label opens nothing and a right-click there opens the dialog's menu,
        // as it does on the bare background.
        for (QLabel* label : m_dlg->findChildren<QLabel*>()) {
            QVERIFY(label->testAttribute(Qt::WA_TransparentForMouseEvents));
        }
        // With 0 the closer would click just an entry whose data converts to 0; when there is
        // none, it closes the menu, after recording its texts.
        m_closer->menuChoice = 0;
        test::ClickAt(m_dlg->GetDlgItem(IDC_STATIC_STATUS), Qt::RightButton);
        // Checked with no wait, so the menu must have come up and gone again inside the click.
        QCOMPARE(m_closer->menus.size(), size_t{1});
    }

    void everyLabelShowsAllOfItsText() {
        // Built but never shown, so its labels must have their final size and place from
        // construction on.
        CAboutDlg about(m_dlg.get());
        for (QDialog* dialog : {static_cast<QDialog*>(m_dlg.get()), static_cast<QDialog*>(&about)}) {
            for (QLabel* label : dialog->findChildren<QLabel*>()) {
                if (label->text().isEmpty()) continue;
                const QString what = dialog->objectName() + ": " + label->text();
                QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(what));
                QVERIFY2(label->sizeHint().height() <= label->height(), qPrintable(what));
                // A label's geometry is relative to its parent, so this comparison holds for
                // labels placed directly in the dialog.
                QVERIFY2(dialog->rect().contains(label->geometry()), qPrintable(what));
            }
        }
    }

    // The program makes the template style the application's before its window exists (no
    // control then pays for a style change); a dialog built without that gives each control
    // the style itself. The list drops down the same either way. (The second row leaves the
    // template style as the application's for the tests after it, as the program runs.)
    void portListDropsDownToTheTemplatesHeightWithAScrollBar_data() {
        QTest::addColumn<bool>("applicationStyle");
        // Has to stay the first row: once the second has set the application's style, a new
        // dialog's controls no longer get one of their own and the WA_SetStyle check for this row
        // would fail.
        QTest::newRow("each control given the style") << false;
        QTest::newRow("the application's style") << true;
    }
    void portListDropsDownToTheTemplatesHeightWithAScrollBar() {
        QFETCH(bool, applicationStyle);
        if (applicationStyle) {
            // The dialog from init() was built without the application's style, so it has to go
            // before the style is set and a new one made. Its replacement uses the same removals
            // object.
            m_dlg.reset();
            UseTemplateStyleForApplication();
            m_dlg = std::make_unique<QtDialogWindow>(m_removals->Factory());
            m_dlg->show();
            QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
        }
        QComboBox* combo = m_dlg->m_cbPort;
        // Qt sets this attribute on a widget that was given a style directly, so it tells which of
        // the two ways the dialog took.
        QCOMPARE(combo->testAttribute(Qt::WA_SetStyle), !applicationStyle);
        // The closer leaves this popup alone: it acts on popups that are a QMenu, and a combo
        // box's list is not one.
        test::ClickAt(combo);
        QAbstractItemView* list = combo->view();
        QTRY_VERIFY(list->isVisible());
        // The position and size are dialog units, turned into pixels with the base units of the
        // dialog's font, so the limit follows the font in use. Only the height is compared.
        const QRect templateRect = DialogUnitsToPixels(BaseUnitsOf(m_dlg->font()), 44, 63, 48, 69);
        // The height of window() is that of the popup around the list, so its frame counts towards
        // the limit as well.
        QVERIFY2(list->window()->height() <= templateRect.height(),
                 qPrintable(QStringLiteral("list %1 px, template %2 px")
                                .arg(list->window()->height())
                                .arg(templateRect.height())));
        QVERIFY(combo->maxVisibleItems() >= 3);
        QVERIFY(list->verticalScrollBar()->isVisible());
        combo->hidePopup();
    }

    void tabOrderFollowsTheTemplate() {
        StartModule();
        Open();
        // Starting from CLOSE, six presses must visit the six controls and end on CLOSE again,
        // which proves that the order is a closed ring.
        m_dlg->GetDlgItem(IDCANCEL)->setFocus();
        // Neither the port list nor OPEN is listed: while connected the one is disabled and the
        // other hidden, and Tab skips both kinds.
        const std::vector<int> expected = {IDC_BTN_CLOSE_PORT, IDC_COMBO_BAUD, IDC_EDIT_FREQ,
                                           IDC_BTN_READ, IDC_BTN_WRITE, IDCANCEL};
        for (int id : expected) {
            test::PressKey(m_dlg.get(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), m_dlg->GetDlgItem(id));
        }
    }

    void enterEscapeSpaceAreDiscardedButAClickCloses() {
        QWidget* close = m_dlg->GetDlgItem(IDCANCEL);
        // With the focus on CLOSE each of these keys would have an effect if it got through: Space
        // presses the focused button, Enter the dialog's default one, and Escape rejects a
        // QDialog.
        close->setFocus();
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
            test::PressKey(m_dlg.get(), key);
            QVERIFY2(m_dlg->isVisible(), "a discarded key ended the dialog");
        }
        test::ClickAt(Button(IDCANCEL));
        QVERIFY(!m_dlg->isVisible());
        QCOMPARE(m_dlg->result(), int(QDialog::Rejected));
    }

    // During a wait the focus has gone from the disabled READ or WRITE to the dialog's CLOSE:
    // Enter, Escape and Space still do nothing there, F1 and F2 start nothing, and once the
    // exchange has ended the focus is back on the button that started it.
    void keysDuringAWaitDoNothingAndTheFocusComesBack() {
        StartModule();
        Open();
        for (int button : {IDC_BTN_READ, IDC_BTN_WRITE}) {
            // The results are stored in locals and checked after the click, because a failed check
            // inside a lambda would return from the lambda alone.
            QWidget* focusInWait = nullptr;
            bool pressed = false;
            bool inWait = false;
            auto connection = connect(m_dlg->m_progress, &QProgressBar::valueChanged, this,
                                      [&](int value) {
                // The bar moves many times in an exchange; the flag makes the keys go out once, at
                // the first value of 20 or more.
                if (pressed || value < 20) return;
                pressed = true;
                // Delivered from the loop of the wait that follows, as a person's keys are.
                QTimer::singleShot(0, this, [&] {
                    // Shows that the keys really arrive inside a wait; sent at any other moment
                    // they would prove nothing about it.
                    inWait = InPacedWait();
                    focusInWait = m_dlg->focusWidget();
                    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter,
                                        Qt::Key_Escape, Qt::Key_F1, Qt::Key_F2}) {
                        test::PressKey(m_dlg.get(), key);
                    }
                });
            });
            // The module's list of frames grows over both rounds: READ brings it from 0 to 2 and
            // WRITE from 2 to 5, so only the difference tells what one exchange sent.
            const size_t framesBefore = m_sim->ReceivedFrames().size();
            test::ClickAt(Button(button));
            // The lambda refers to locals of this round, so it must not be called in the next one,
            // which connects its own.
            disconnect(connection);
            QVERIFY(pressed);
            QVERIFY(inWait);
            QCOMPARE(focusInWait, Button(IDCANCEL));
            QVERIFY2(m_dlg->isVisible(), "a key during the wait ended the dialog");
            QVERIFY(ConnectedState());
            QCOMPARE(m_dlg->focusWidget(), Button(button));
            // Only the exchange's own frames: F1 and F2 started nothing.
            QCOMPARE(m_sim->ReceivedFrames().size() - framesBefore, button == IDC_BTN_READ ? size_t{2} : size_t{3});
            m_closer->boxes.clear();
        }
    }

    void functionKeysRunTheExchangesWhenConnected() {
        StartModule();
        Open();
        test::PressKey(m_dlg.get(), Qt::Key_F1);
        // The module's frequency is seven digits, shown with a point after the third: 4575750
        // becomes 457.5750.
        QCOMPARE(BoxTexts(),
                 std::vector<QString>{QStringLiteral("Baud-rate : 512 / Frequency : 457.5750")});
        test::PressKey(m_dlg.get(), Qt::Key_F2);
        QCOMPARE(Status(), QStringLiteral("success"));
    }

    void functionKeysDoNothingWhileDisconnected() {
        test::PressKey(m_dlg.get(), Qt::Key_F1);
        test::PressKey(m_dlg.get(), Qt::Key_F2);
        QCOMPARE(m_dlg->m_progress->value(), 0);
        QVERIFY(DisconnectedState());
        QVERIFY(m_closer->boxes.empty());
    }

    void openOfMissingPortThenOfTheModule() {
        // Set while the dialog is already up; the following OPEN must use it.
        qputenv("ORVANE_COM1", "/dev/orvane-missing");
        test::ClickAt(Button(IDC_BTN_OPEN));
        QCOMPARE(BoxTexts(), std::vector<QString>{QStringLiteral("Port Open Error")});
        QCOMPARE(m_closer->boxes[0].icon, QMessageBox::Warning);
        QCOMPARE(m_closer->boxes[0].title, QCoreApplication::applicationName());
        QVERIFY(DisconnectedState());
        // A failed open leaves the state at 0. The same dialog must then open the module's port,
        // so the failure may leave nothing behind that blocks another try.
        QCOMPARE(g_nUsbState, 0);
        StartModule();
        Open();
        QVERIFY(ConnectedState());
        QCOMPARE(g_nUsbState, 1);
    }

    void openClosePortOpenAgain() {
        StartModule();
        Open();
        test::ClickAt(Button(IDC_BTN_CLOSE_PORT));
        QVERIFY(!m_dlg->Dlg().IsPortOpen());
        QVERIFY(DisconnectedState());
        // Zero means that nothing watches the port any more.
        QCOMPARE(m_dlg->Dlg().m_hPortWatch, intptr_t{0});
        // 2 is what a removal leaves in the state, so the check below shows that opening sets it
        // to 1 whatever it was before.
        g_nUsbState = 2;
        Open();
        QVERIFY(ConnectedState());
        QCOMPARE(g_nUsbState, 1);
        QVERIFY(m_closer->boxes.empty());
    }

    // Only the exact text "true" is shown to switch the controls on; other capitals or an empty
    // text change nothing. ConnectedState() looks at widgets alone, so it holds here although no
    // port is open.
    void setControlStateIgnoresOtherTexts() {
        m_dlg->Dlg().SetControlState("TRUE");
        m_dlg->Dlg().SetControlState("");
        QVERIFY(DisconnectedState());
        m_dlg->Dlg().SetControlState("true");
        QVERIFY(ConnectedState());
    }

    void liveCheck_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("pasted");  // a blank cannot be typed: the filter discards Space
        const QString warn = QStringLiteral("<!> Frequency : 4200000~4700000 or 4097400");
        // Typed one character at a time, so the text is too short until the last key; the empty
        // status shows that the seventh character takes the warning away again.
        QTest::newRow("in range") << "4575750" << "" << "4575750" << false;
        QTest::newRow("low end") << "4200000" << "" << "4200000" << false;
        QTest::newRow("high end") << "4700000" << "" << "4700000" << false;
        QTest::newRow("single value") << "4097400" << "" << "4097400" << false;
        // The value is corrected once seven characters are in: above the range it becomes the
        // upper limit, below it or not a number the lower one. The warning stays, to say why the
        // text changed.
        QTest::newRow("just above") << "4700001" << warn << "4700000" << false;
        QTest::newRow("all nines") << "9999999" << warn << "4700000" << false;
        QTest::newRow("just below") << "4199999" << warn << "4200000" << false;
        // One above the permitted single value is no longer that value; as a number below the
        // range it goes to 4200000, not back to the nearer 4097400.
        QTest::newRow("next to single") << "4097401" << warn << "4200000" << false;
        QTest::newRow("letter inside") << "45a5750" << warn << "4200000" << false;
        QTest::newRow("letters") << "abcdefg" << warn << "4200000" << false;
        QTest::newRow("negative") << "-123456" << warn << "4200000" << false;
        QTest::newRow("plus sign") << "+457575" << warn << "4200000" << false;
        QTest::newRow("leading blank") << " 457575" << warn << "4200000" << true;
        // Six characters get the warning but are not corrected, otherwise the text would change
        // under the user's hands while still being typed.
        QTest::newRow("six digits") << "457575" << warn << "457575" << false;
        // Nothing is typed in this row: it is the deletion of the old value that brings the
        // warning.
        QTest::newRow("empty") << "" << warn << "" << false;
        // The edit takes seven characters, so the last key is refused and the valid value stays,
        // without a warning.
        QTest::newRow("eighth key ignored") << "45757501" << "" << "4575750" << false;
    }

    void liveCheck() {
        QFETCH(QString, typed);
        QFETCH(QString, status);
        QFETCH(QString, edit);
        QFETCH(bool, pasted);
        StartModule();
        Open();
        QLineEdit* line = Edit();
        test::ClickAt(line);
        // The old value has to go first: it fills the edit, and every key typed at its end would
        // be refused.
        test::PressKey(m_dlg.get(), Qt::Key_A, Qt::ControlModifier);
        test::PressKey(m_dlg.get(), Qt::Key_Backspace);
        if (pasted) {
            QApplication::clipboard()->setText(typed);
            test::PressKey(m_dlg.get(), Qt::Key_V, Qt::ControlModifier);
        } else {
            test::TypeText(m_dlg.get(), typed);
        }
        QCOMPARE(Status(), status);
        QCOMPARE(line->text(), edit);
        // The dialog's string must follow the edit even for a short or empty text, not for valid
        // values alone.
        QCOMPARE(QString::fromStdString(m_dlg->Dlg().m_strFrequency), edit);
    }

    // The box holds its seven characters: typing over it without selecting is refused, each key
    // with the system's cue; once the old value is selected, the new one goes in silently.
    void typingIntoAFullBoxBeepsAndKeepsTheValue() {
        int beeps = 0;
        // Replaces the cue for the whole process and refers to the local counter, so it is taken
        // out again at the end of the test.
        SetBeepForTest([&beeps] { ++beeps; });
        StartModule();
        Open();
        test::ClickAt(Edit());
        test::TypeText(m_dlg.get(), QStringLiteral("4200000"));
        QCOMPARE(Edit()->text(), QStringLiteral("4575750"));
        // Seven keys were typed into a full edit, one cue for each.
        QCOMPARE(beeps, 7);
        test::PressKey(m_dlg.get(), Qt::Key_A, Qt::ControlModifier);
        // The first key replaces the selection, so the text is down to one character and the other
        // six fit: the count of cues must not move.
        test::TypeText(m_dlg.get(), QStringLiteral("4200000"));
        QCOMPARE(Edit()->text(), QStringLiteral("4200000"));
        // 4200000 becomes 420000, and the 1 that follows makes it 4200001.
        test::PressKey(m_dlg.get(), Qt::Key_Backspace);
        test::TypeText(m_dlg.get(), QStringLiteral("1"));  // the seventh fits
        QCOMPARE(Edit()->text(), QStringLiteral("4200001"));
        QCOMPARE(beeps, 7);
        SetBeepForTest({});
    }

    void spaceCannotBeTypedIntoTheEdit() {
        StartModule();
        Open();
        test::ClickAt(Edit());
        test::PressKey(m_dlg.get(), Qt::Key_End);
        // Makes room for one character, so that a missing blank is the work of the key filter and
        // not of the length limit.
        test::PressKey(m_dlg.get(), Qt::Key_Backspace);
        test::PressKey(m_dlg.get(), Qt::Key_Space);
        QCOMPARE(Edit()->text(), QStringLiteral("457575"));
    }

    void readThroughTheButton() {
        StartModule();
        Open();
        test::ClickAt(Button(IDC_BTN_READ));
        QCOMPARE(BoxTexts(),
                 std::vector<QString>{QStringLiteral("Baud-rate : 512 / Frequency : 457.5750")});
        QCOMPARE(m_closer->boxes[0].icon, QMessageBox::Warning);
        // Its frame asked for explicitly (a window manager gives a box without hints every
        // button): a caption and a close button, nothing to minimise or maximise.
        const Qt::WindowFlags flags = m_closer->boxes[0].flags;
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        // The result of a READ is told by its box alone; the status line stays empty.
        QCOMPARE(Status(), QString());
        QCOMPARE(m_dlg->m_progress->value(), 100);
        QVERIFY(Button(IDC_BTN_READ)->isEnabled());
        QVERIFY(Button(IDC_BTN_WRITE)->isEnabled());
        QCOMPARE(Edit()->text(), QStringLiteral("4575750"));
        QCOMPARE(m_dlg->m_cbBaud->currentText(), QStringLiteral("512"));
    }

    void writeThroughTheButton() {
        StartModule();
        Open();
        // Row 1 is 1200, which the module must end up holding as rate code "1".
        m_dlg->m_cbBaud->setCurrentIndex(1);
        // Put in directly, without key events, so the test does not depend on the key filter or on
        // what the edit held before.
        Edit()->setText(QStringLiteral("4200000"));
        test::ClickAt(Button(IDC_BTN_WRITE));
        QCOMPARE(Status(), QStringLiteral("success"));
        QCOMPARE(m_dlg->m_progress->value(), 100);
        QVERIFY(Button(IDC_BTN_READ)->isEnabled());
        // Read from the module itself: the status line alone would not prove that the values
        // arrived.
        QCOMPARE(m_sim->RateCode(), std::string("1"));
        QCOMPARE(m_sim->Frequency(), std::string("4200000"));
        QAccessibleInterface* status =
            QAccessible::queryAccessibleInterface(m_dlg->GetDlgItem(IDC_STATIC_STATUS));
        QVERIFY(status != nullptr && status->textInterface() != nullptr);
        // An end of -1 stands for the end of the text.
        QCOMPARE(status->textInterface()->text(0, -1), QStringLiteral("success"));
        QCOMPARE(status->text(QAccessible::Description), QStringLiteral("success"));
    }

    // The status line as a screen reader reads it: a status bar named "Status" whose text is
    // the outcome (the change events are read over AT-SPI in the screen-reader smoke run).
    void statusLineReadsAsItsText() {
        StartModule();
        Open();
        // One digit short, which gives a known outcome without any exchange: "<!> Data error".
        Edit()->setText(QStringLiteral("457575"));
        test::ClickAt(Button(IDC_BTN_WRITE));
        QAccessibleInterface* status =
            QAccessible::queryAccessibleInterface(m_dlg->GetDlgItem(IDC_STATIC_STATUS));
        QVERIFY(status != nullptr && status->textInterface() != nullptr);
        QCOMPARE(status->role(), QAccessible::StatusBar);
        QCOMPARE(status->text(QAccessible::Name), QStringLiteral("Status"));
        QCOMPARE(status->textInterface()->text(0, -1), QStringLiteral("<!> Data error"));
        QCOMPARE(status->textInterface()->characterCount(), 14);
        // The end offset is not included: characters 4 to 7 of "<!> Data error" are "Data", after
        // the four of "<!> ".
        QCOMPARE(status->textInterface()->text(4, 8), QStringLiteral("Data"));
    }

    void writeOfAShortFrequencyIsRefused() {
        StartModule();
        Open();
        Edit()->setText(QStringLiteral("457575"));
        test::ClickAt(Button(IDC_BTN_WRITE));
        QCOMPARE(Status(), QStringLiteral("<!> Data error"));
        // The refusal comes before anything is sent, so the module has not seen a single frame.
        QVERIFY(m_sim->ReceivedFrames().empty());
    }

    void closePortDuringAWait() {
        StartModule();
        Open();
        // The click is made from within the running READ, at its 10 percent step, so the port goes
        // away under the exchange. The connection needs no undoing: it ends with the progress bar
        // when cleanup() destroys the dialog.
        connect(m_dlg->m_progress, &QProgressBar::valueChanged, this, [this](int value) {
            if (value == 10) test::ClickAt(Button(IDC_BTN_CLOSE_PORT));
        });
        test::ClickAt(Button(IDC_BTN_READ));
        QVERIFY(!m_dlg->Dlg().IsPortOpen());
        QCOMPARE(Status(), QStringLiteral("<!> Please confirm 'Zuv"));
        // An exchange that fails still takes the bar to its end.
        QCOMPARE(m_dlg->m_progress->value(), 100);
        QVERIFY(DisconnectedState());
        QCOMPARE(m_sim->ReceivedFrames().size(), size_t{1});  // only the PORT query went out
    }

    void closeDialogDuringAWaitHidesAtOnceAndEndsAfterTheExchange() {
        StartModule();
        Open();
        bool hiddenDuringExchange = false;
        // Two points of one exchange: CLOSE is clicked at 5, and by 50 the window must be gone
        // while the bar is still moving.
        connect(m_dlg->m_progress, &QProgressBar::valueChanged, this, [&](int value) {
            if (value == 5) test::ClickAt(Button(IDCANCEL));
            if (value == 50) hiddenDuringExchange = !m_dlg->isVisible();
        });
        test::ClickAt(Button(IDC_BTN_READ));
        QVERIFY(hiddenDuringExchange);
        QCOMPARE(m_dlg->m_progress->value(), 100);  // the exchange ran to its end
        QCOMPARE(m_dlg->result(), int(QDialog::Rejected));
    }

    void bannerFollowsTheWindowWidth() {
        for (int width : {353, 600}) {
            m_dlg->resize(width, m_dlg->height());
            // Forces a paint at the new width, as the size compared below is that of the last
            // banner drawn.
            m_dlg->grab();
            // The right edge of the frame measured from the left edge of the client area: the
            // client width plus whatever frame lies to its right.
            const int right = m_dlg->frameGeometry().x() + m_dlg->frameGeometry().width() -
                              m_dlg->geometry().x();
            // Right edge + 20 pixels wide, that / 5.1 high (truncated): W * 10 / 51.
            const int wide = right + 20;
            QCOMPARE(m_dlg->LastBannerSize(), QSize(wide, wide * 10 / 51));
        }
        // 353 + 20 = 373, and 3730 / 51 = 73.1, cut to 73; for 600 it is 620, and 6200 / 51 =
        // 121.6, cut to 121.
        QCOMPARE(BannerSize(353), (BannerExtent{373, 73}));
        QCOMPARE(BannerSize(600), (BannerExtent{620, 121}));
        // Half of what is left over on each axis: (160 - 32) / 2 = 64 and (40 - 32) / 2 = 4.
        QCOMPARE(CentredIconPosition({160, 40}, {32, 32}), (BannerPoint{64, 4}));
    }

    void aboutBoxFromTheSystemMenuCommand() {
        // Windows keeps the low four bits of a system command for its own use, so the command has
        // to be recognised with some of them set.
        m_dlg->Dlg().Route(DialogMessage::kSysCommand, 0, {IDM_ABOUTBOX | 0x3u, 0});
        QCOMPARE(m_closer->boxes.size(), size_t{1});
        QCOMPARE(m_closer->boxes[0].objectName, QStringLiteral("aboutBox"));
        QCOMPARE(m_closer->boxes[0].title, QStringLiteral("Orvane 정보"));
        QVERIFY(m_dlg->isVisible());
    }

    void systemMenuOnRightClickAndAltSpace() {
        m_closer->menuChoice = IDM_ABOUTBOX;
        // Sent straight to the dialog with both the local and the global position, as the menu
        // comes from the context-menu event and not from a button press.
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(20, 10),
                                m_dlg->mapToGlobal(QPoint(20, 10)));
        QApplication::sendEvent(m_dlg.get(), &click);  // on the banner
        QCOMPARE(m_closer->menus.size(), size_t{1});
        QCOMPARE(m_closer->menus[0],
                 (QStringList{QStringLiteral("Mi&nimize"), QStringLiteral("&Close\tAlt+F4"),
                              QStringLiteral("-"), QStringLiteral("Orvane 정보(&A)...")}));
        QCOMPARE(m_closer->boxes.size(), size_t{1});
        QCOMPARE(m_closer->boxes[0].objectName, QStringLiteral("aboutBox"));

        // The closer compares this with each entry's data and clicks the one that matches, here
        // Close.
        m_closer->menuChoice = SC_CLOSE;
        // Space on its own is discarded by the dialog, but together with Alt it must still open
        // the menu.
        test::PressKey(m_dlg.get(), Qt::Key_Space, Qt::AltModifier);
        QCOMPARE(m_closer->menus.size(), size_t{2});
        QVERIFY(!m_dlg->isVisible());
    }

    void systemMenuCloseEndsTheDialog() {
        m_dlg->Dlg().Route(DialogMessage::kSysCommand, 0, {SC_CLOSE, 0});
        QVERIFY(!m_dlg->isVisible());
    }

    // The tree a screen reader reads (the AT-SPI bridge reads these interfaces): every control
    // has a name, the labels name their controls, the two CLOSE buttons are told apart.
    void screenReaderTree() {
        // Plain copies of what an interface reported, so they stay as they were when the dialog
        // changes later.
        struct Node {
            QAccessible::Role role;
            QString name;
            QString description;
            QString labelledBy;
        };
        std::vector<Node> nodes;
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(m_dlg.get());
        QVERIFY(root);
        for (int i = 0; i < root->childCount(); ++i) {
            QAccessibleInterface* child = root->child(i);
            // Hidden controls remain children of the root and are marked invisible; a screen
            // reader would not present them.
            if (child == nullptr || child->state().invisible) continue;
            Node node{child->role(), child->text(QAccessible::Name),
                      child->text(QAccessible::Description), {}};
            for (const auto& [other, relation] : child->relations(QAccessible::Label)) {
                node.labelledBy = other->text(QAccessible::Name);
            }
            nodes.push_back(node);
        }
        // Gives a pointer into `nodes`, valid as long as the vector is not changed, or null when
        // no node has both the role and the exact name.
        auto find = [&](QAccessible::Role role, const QString& name) -> const Node* {
            for (const Node& node : nodes) {
                if (node.role == role && node.name == name) return &node;
            }
            return nullptr;
        };
        for (const Node& node : nodes) {
            // Combo boxes are let off because they are checked by their labels further down.
            QVERIFY2(!node.name.trimmed().isEmpty() || node.role == QAccessible::ComboBox,
                     qPrintable(QStringLiteral("a control of role %1 has no name")
                                    .arg(int(node.role))));
        }
        const Node* edit = find(QAccessible::EditableText, QStringLiteral("Frequency"));
        QVERIFY(edit);
        QCOMPARE(edit->labelledBy, QStringLiteral("Frequency"));
        QVERIFY(find(QAccessible::StatusBar, QStringLiteral("Status")));
        QVERIFY(find(QAccessible::ProgressBar, QStringLiteral("Progress")));
        QVERIFY(find(QAccessible::Grouping, QStringLiteral("Connection")));
        QVERIFY(find(QAccessible::Grouping, QStringLiteral("Setting")));
        // The combo boxes are named by their value here, as Qt does for AT-SPI, and labelled
        // by their labels.
        std::vector<QString> comboLabels;
        for (const Node& node : nodes) {
            if (node.role == QAccessible::ComboBox) comboLabels.push_back(node.labelledBy);
        }
        QCOMPARE(comboLabels, (std::vector<QString>{QStringLiteral("comport"),
                                                    QStringLiteral("baud-rate")}));
        std::vector<QString> closeDescriptions;
        for (const Node& node : nodes) {
            if (node.role == QAccessible::Button && node.name == QStringLiteral("CLOSE")) {
                closeDescriptions.push_back(node.description);
            }
        }
        QCOMPARE(closeDescriptions.size(), size_t{1});  // the port's is hidden while closed
        StartModule();
        Open();
        // The nodes above were taken while disconnected and do not follow the dialog, so the tree
        // is walked again now that the port's CLOSE shows.
        closeDescriptions.clear();
        for (int i = 0; i < root->childCount(); ++i) {
            QAccessibleInterface* child = root->child(i);
            if (child->role() == QAccessible::Button && !child->state().invisible &&
                child->text(QAccessible::Name) == QStringLiteral("CLOSE")) {
                closeDescriptions.push_back(child->text(QAccessible::Description));
            }
        }
        // Sorted because the test is about the two descriptions being different, not about which
        // button comes first.
        std::sort(closeDescriptions.begin(), closeDescriptions.end());
        QCOMPARE(closeDescriptions, (std::vector<QString>{QStringLiteral("Close the port"),
                                                          QStringLiteral("Close the window")}));
        // The texts on screen are the template's.
        QCOMPARE(m_dlg->findChild<QGroupBox*>()->title().startsWith(QStringLiteral("  ")), true);
    }

    void portTooltipsShowTheMappedDevice() {
        StartModule();
        // Opening the list comes before the look at the tooltip: the module was started after the
        // dialog was built, so its path can only be in a tip made since then.
        test::ClickAt(m_dlg->m_cbPort);
        QApplication::processEvents();
        m_dlg->m_cbPort->hidePopup();
        const QString tip = Shown(m_dlg->m_cbPort->itemData(0, Qt::ToolTipRole).toString());
        QVERIFY2(tip.startsWith(QString::fromStdString(m_sim->SlavePath())), qPrintable(tip));
    }

    // A device's strings reach the tooltip as text: neither markup nor control bytes act.
    void portTooltipShowsHostileDeviceStringsAsTheyAre() {
        PortMapping hostile;
        hostile.name = "COM1";
        hostile.devicePath = "/dev/ttyUSB0";
        // The literal is split after \x07 because a hex escape takes in every hex digit that
        // follows, and "A1" would become part of it. The escape before "[" needs no split, as "["
        // is not a hex digit.
        hostile.description = "<img src=\"/etc/passwd\"><b>FTDI</b>\x1b[2J; serial \x07" "A1";
        const QString tip = Shown(PortTooltip(hostile));
        // Each control byte comes out as four readable characters, such as \x1b, and the tags
        // appear as typed, since Shown() would have swallowed real ones.
        QCOMPARE(tip, QStringLiteral("/dev/ttyUSB0\n<img src=\"/etc/passwd\"><b>FTDI</b>"
                                     "\\x1b[2J; serial \\x07A1"));
    }

    // ---- a device that floods the line ---------------------------------------------------------

    // The "buff full" box blocks nothing: while it is up, the window answers the pointer, no
    // second box comes (not even after CLOSE and OPEN), and CLOSE port ends the flood's boxes.
    void floodBoxBlocksNothingAndComesOnceAtATime() {
        StartModule();
        Open();
        // Taken with the port open but before the flood, so that the difference at the end is the
        // flood's share.
        const long rssBefore = ResidentKiB();
        bool checkedWhileUp = false;
        // Runs after the box has been recorded and before it is closed, so a count of 1 inside the
        // hook means this box and no other.
        m_closer->whileOpen = [&](const test::SeenBox& seen) {
            QCOMPARE(seen.text, QStringLiteral("buff full"));
            QVERIFY2(!seen.modal, "the box blocks the dialog");
            OverflowWithoutDraining();  // the device goes on sending
            // Delivers what the watcher posted during the overflow, so that a notice still in the
            // queue cannot hide a second box from the check.
            QCoreApplication::sendPostedEvents();
            QCOMPARE(m_closer->boxes.size(), size_t{1});
            // CLOSE, OPEN: the new watcher may tell of a full ring again; still one box.
            test::ClickAt(Button(IDC_BTN_CLOSE_PORT));
            test::ClickAt(Button(IDC_BTN_OPEN));
            QVERIFY(m_dlg->Dlg().IsPortOpen());
            OverflowWithoutDraining();
            QCoreApplication::sendPostedEvents();
            QCOMPARE(m_closer->boxes.size(), size_t{1});
            test::ClickAt(Button(IDC_BTN_CLOSE_PORT));
            QVERIFY(!m_dlg->Dlg().IsPortOpen());
            // Reached only when every check in the hook has passed, as a failed one leaves the
            // lambda early; the wait outside depends on it.
            checkedWhileUp = true;
        };
        m_sim->SetFlood(true);
        // No event is handled during this call, so the box can come up at the earliest in the wait
        // below.
        OverflowWithoutDraining();
        QTRY_VERIFY_WITH_TIMEOUT(checkedWhileUp, 60000);
        // The port is closed: whatever was posted before has arrived, and no box follows.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(m_closer->boxes.size(), size_t{1});
        QCOMPARE(m_closer->maxDepth, 1);
        QVERIFY(DisconnectedState());
        // What is kept of the replies has an upper limit, however much the device sends.
        QVERIFY(m_dlg->Dlg().m_strReply.size() <= PortFrontEnd::kReplyLimit);
        // Leaves 16 MiB for ordinary growth; the flood itself may not add up in memory.
        QVERIFY2(ResidentKiB() - rssBefore < 16 * 1024,
                 "memory grows with the bytes the device sends");
        m_sim->SetFlood(false);
    }

    // The dialog's own CLOSE ends the dialog while the box is up.
    void dialogCloseWorksWhileTheFloodBoxIsUp() {
        StartModule();
        Open();
        bool closed = false;
        m_closer->whileOpen = [&](const test::SeenBox&) {
            // The box is still up here; as it is not modal, the click reaches the dialog.
            test::ClickAt(Button(IDCANCEL));
            QTRY_VERIFY(m_dlg->isHidden());
            closed = true;
        };
        m_sim->SetFlood(true);
        OverflowWithoutDraining();
        QTRY_VERIFY_WITH_TIMEOUT(closed, 60000);
        QCOMPARE(m_dlg->result(), int(QDialog::Rejected));
        m_sim->SetFlood(false);
    }

    // An unplug during a flood: the removal box comes beside the "buff full" box, and the older
    // box can still be dismissed first.
    void removalBoxAndFloodBoxDoNotBlockEachOther() {
        StartModule();
        Open();
        // Turns null by itself if the box is deleted, so the checks below can tell a closed box
        // from a deleted one without touching freed memory.
        QPointer<QDialog> floodBox;
        bool floodBoxClosedFirst = false;
        m_closer->whileOpen = [&](const test::SeenBox& seen) {
            if (seen.text == QStringLiteral("buff full")) {
                floodBox = seen.widget;
                m_sim->HangUp();
                // This wait runs the event loop inside the first box's hook, and there the closer
                // finds the removal box and calls the hook again. The second call is thus nested
                // in the first, with both boxes up.
                QTRY_VERIFY_WITH_TIMEOUT(m_closer->boxes.size() >= 2, 20000);
                return;
            }
            QCOMPARE(seen.text, QString::fromLatin1(kUsbRemovedText));
            QVERIFY(floodBox != nullptr && floodBox->isVisible());
            // Closes the older box from the inner call. When the outer one returns, the closer
            // finds that box gone or hidden and does not click it again.
            test::ClickAt(floodBox->findChild<QPushButton*>());
            QTRY_VERIFY(floodBox == nullptr || !floodBox->isVisible());
            floodBoxClosedFirst = true;
        };
        m_sim->SetFlood(true);
        OverflowWithoutDraining();
        QTRY_VERIFY_WITH_TIMEOUT(floodBoxClosedFirst, 60000);
        QTRY_VERIFY(!m_dlg->Dlg().IsPortOpen());
        QCOMPARE(g_nUsbState, 2);
    }

    // ---- removal of the USB bridge -----------------------------------------------------------

    void removalWhileOpenAndIdle() {
        StartModule();
        Open();
        // The simulated device goes away while no exchange runs, so it is the watching of the idle
        // port that has to notice.
        m_sim->HangUp();
        QTRY_COMPARE_WITH_TIMEOUT(m_closer->boxes.size(), size_t{1}, 10000);
        QCOMPARE(m_closer->boxes[0].text,
                 QStringLiteral("USB has been disabled. \nPlease disconnect and reconnect the USB."));
        QVERIFY(!m_dlg->Dlg().IsPortOpen());
        QVERIFY(DisconnectedState());
        QCOMPARE(g_nUsbState, 2);
        QCOMPARE(m_dlg->Dlg().m_hPortWatch, intptr_t{0});
    }

    void removalDuringAnExchangeWait() {
        sim::SimOptions options;
        // The module hangs up after the first frame, so the READ loses its port while waiting for
        // the answer to it, and that frame stays the only one received.
        options.faults.hangUpAfterFrame = 1;
        StartModule(options);
        Open();
        test::ClickAt(Button(IDC_BTN_READ));
        QCOMPARE(BoxTexts(), std::vector<QString>{QString::fromLatin1(kUsbRemovedText)});
        QCOMPARE(Status(), QStringLiteral("<!> Please confirm 'Zuv"));
        QVERIFY(!m_dlg->Dlg().IsPortOpen());
        QVERIFY2(DisconnectedState(), "READ and WRITE stay disabled after the exchange");
        QCOMPARE(m_sim->ReceivedFrames().size(), size_t{1});
    }

    void secondNoticeWhileTheBoxIsUp() {
        StartModule();
        Open();
        // Counts the hook calls in which the port was already closed.
        int closesSeen = 0;
        m_closer->whileOpen = [&](const test::SeenBox&) {
            m_removals->Remove();  // another interface of the same device
            // The box's own loop takes it while the user reads the box.
            QTRY_VERIFY_WITH_TIMEOUT(!m_removals->Pending(), 10000);
            closesSeen += m_dlg->Dlg().IsPortOpen() ? 0 : 1;
        };
        m_removals->Remove();
        QTRY_COMPARE_WITH_TIMEOUT(m_closer->boxes.size(), size_t{1}, 10000);
        // Needs a wait of its own: the box is recorded before its hook runs and before it is
        // dismissed, so the wait above can end while the port is still open.
        QTRY_VERIFY_WITH_TIMEOUT(!m_dlg->Dlg().IsPortOpen(), 10000);
        QCOMPARE(closesSeen, 0);  // the port closes after the box, not during it
        QCOMPARE(m_closer->maxDepth, 1);
        QCOMPARE(g_nUsbState, 2);
        QVERIFY(DisconnectedState());
        QCOMPARE(m_closer->boxes.size(), size_t{1});
    }

    void closeByTheUserThenARemoval() {
        StartModule();
        Open();
        test::ClickAt(Button(IDC_BTN_CLOSE_PORT));
        // A close by the user leaves the state at 1; only a removal makes it 2.
        QCOMPARE(g_nUsbState, 1);
        m_removals->Remove();
        // Removals are still watched for after the port was closed, but with no port open the
        // state changes without a box.
        QTRY_COMPARE_WITH_TIMEOUT(g_nUsbState, 2, 10000);
        QVERIFY(m_closer->boxes.empty());
        QVERIFY(DisconnectedState());
        Open();
        QCOMPARE(g_nUsbState, 1);
        QVERIFY(m_dlg->Dlg().m_hPortWatch != 0);
        QCOMPARE(m_removals->MonitorsMade(), 1);  // one monitor for the dialog's life
    }

    void noticeBeforeAnyOpenDoesNothing() {
        // The notice stays in the descriptor's counter, with no monitor there to read it.
        m_removals->Remove();  // nothing watches yet: no monitor before the first OPEN
        m_dlg->Dlg().DefWindowProc(WM_DEVICECHANGE, 0x8000, 0);  // an arrival
        QCOMPARE(m_removals->MonitorsMade(), 0);
        QVERIFY(m_closer->boxes.empty());
        QCOMPARE(g_nUsbState, 0);
        QVERIFY(DisconnectedState());
    }

    void closePortThenOpenDuringAWaitKeepsReadAndWriteDisabled() {
        StartModule();
        Open();
        // Starts as true so that the test fails if the handler never gets to value 10.
        bool exchangesEnabledInsideTheWait = true;
        connect(m_dlg->m_progress, &QProgressBar::valueChanged, this, [&](int value) {
            if (value != 10) return;
            test::ClickAt(Button(IDC_BTN_CLOSE_PORT));
            // The dialog has an open port again, yet the READ outside is still running, so being
            // connected may not be enough to enable READ and WRITE.
            test::ClickAt(Button(IDC_BTN_OPEN));
            exchangesEnabledInsideTheWait =
                Button(IDC_BTN_READ)->isEnabled() || Button(IDC_BTN_WRITE)->isEnabled();
            test::ClickAt(Button(IDC_BTN_READ));   // disabled: nothing happens
            test::PressKey(m_dlg.get(), Qt::Key_F2);
        });
        test::ClickAt(Button(IDC_BTN_READ));
        QVERIFY(!exchangesEnabledInsideTheWait);
        QVERIFY(ConnectedState());  // enabled again once the exchange has ended
        // Only the PORT query: the READ frame is not sent on the connection opened during the
        // wait, and no second exchange ran inside it.
        QCOMPARE(m_sim->ReceivedFrames().size(), size_t{1});
    }
};

// Provides main() with an application object and runs the private slots in the order they are
// declared, with init() and cleanup() around each and once per data row where there is a _data
// function.
QTEST_MAIN(OrvaneDlgTest)
#include "orvane_dlg_test.moc"
