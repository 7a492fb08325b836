// The main dialog's logic without a toolkit: a recording window stands in for the controls, and
// each row is a series of events with the controls' states and texts, and the boxes, that must
// follow. The port is a real one on the simulated module (COM1).
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <vector>

#include "app/dialog/orvane_dlg.h"
#include "app/dialog/port_items.h"
#include "platform/console_event_loop.h"
#include "res/resource_ids.h"
#include "tests/support/fast_module.h"
#include "tests/test_names.h"

namespace orvane {
namespace {

// The controls by id, as the logic left them; an edit's change is reported back at once, as a
// toolkit does.
class RecordingWindow : public IDialogWindow {
public:
    // A control the logic never touches keeps these defaults: `items[id]` creates the entry on
    // first use, so it reads as enabled, visible and empty instead of failing. A `limit` of 0
    // means no limit, and `selected` of -1 means nothing is chosen.
    struct Item {
        bool enabled = true;
        bool visible = true;
        std::string text;
        int limit = 0;
        int selected = -1;
        int low = 0, high = 0, position = 0;
    };

    COrvaneDlg* dlg = nullptr;
    std::map<int, Item> items;
    // An id listed here takes its text from the chosen row, not from `Item::text`. Index 1 of the
    // baud list is "1200", the rate the WriteByF2 row selects.
    std::map<int, std::vector<std::string>> lists = {
        {IDC_COMBO_BAUD, {"512", "1200"}}, {IDC_COMBO_PORT, {"COM1", "COM2", "COM3"}}};
    std::vector<std::string> boxes;  // "owned:" or "free:" and the text
    std::vector<std::string> calls;  // about box, system menu, device watch

    void EnableItem(int id, bool enable) override {
        items[id].enabled = enable;
        if (!enable && focused == id) focused = 0;  // as a toolkit moves it on
    }
    int FocusedItem() override { return focused; }
    void FocusItem(int id) override { focused = id; }
    // 0 stands for no control having the focus.
    int focused = 0;
    void ShowItem(int id, bool show) override { items[id].visible = show; }
    std::string ItemText(int id) override {
        const Item& item = items[id];
        const auto list = lists.find(id);
        if (list != lists.end()) {
            return item.selected >= 0 ? list->second[static_cast<size_t>(item.selected)] : "";
        }
        return item.text;
    }
    // The text is cut to the control's limit and stored before the change is reported, so a
    // handler that reads the edit sees the new value. The report is a direct call, so the logic
    // can correct the text from inside its own handler: typing "9999999" stores that, and the
    // nested call leaves "4700000", as the ClampHigh row expects. Only the frequency edit reports,
    // and `dlg` must be set before its text is.
    void SetItemText(int id, const std::string& text) override {
        items[id].text = text.substr(0, items[id].limit > 0 ? size_t(items[id].limit) : text.size());
        if (id == IDC_EDIT_FREQ) dlg->Route(DialogMessage::kEditChange, id);
    }
    void LimitItemText(int id, int characters) override { items[id].limit = characters; }
    void SelectItem(int id, int index) override { items[id].selected = index; }
    void SetProgressRange(int id, int low, int high) override {
        items[id].low = low;
        items[id].high = high;
    }
    void SetProgressPos(int id, int position) override { items[id].position = position; }
    // Returns at once instead of waiting for the user as a modal box would. The prefix lets a row
    // check ownership along with the text.
    void ShowMessage(const std::string& text, bool owned) override {
        boxes.push_back((owned ? "owned:" : "free:") + text);
    }
    // Holds one callback only, so a second modeless box shown while the first is open would
    // replace it. The OneWatcherBoxAcrossCloseAndOpen row expects the logic not to show that
    // second box, even when the port was closed and opened in between.
    void ShowModelessMessage(const std::string& text, std::function<void()> onClosed) override {
        boxes.push_back("modeless:" + text);
        modelessClosed = std::move(onClosed);
    }
    // The user closes the modeless box.
    void CloseModeless() {
        // The member is emptied before the callback runs, so a callback that shows another box
        // keeps its new callback, and closing twice does nothing the second time.
        if (auto closed = std::exchange(modelessClosed, nullptr)) closed();
    }
    std::function<void()> modelessClosed;
    void RunAboutBox() override { calls.push_back("about box"); }
    void AppendSystemMenuEntry(unsigned command, int stringId) override {
        calls.push_back("menu " + std::to_string(command) + " " + std::to_string(stringId));
    }
    void DefaultSysCommand(unsigned command) override {
        calls.push_back("default " + std::to_string(command));
    }
    // A negative port, such as an invalid handle, is recorded as "watch nothing". The fixed,
    // nonzero 7 lets a test tell that this very registration is the one handed back later.
    intptr_t RegisterDeviceWatch(intptr_t port) override {
        calls.push_back(port >= 0 ? "watch port" : "watch nothing");
        return 7;
    }
    void UnregisterDeviceWatch(intptr_t registration) override {
        calls.push_back("unwatch " + std::to_string(registration));
    }

    // "E" enabled or "d" disabled, then "v" visible or "h" hidden, for the seven controls the
    // connection state switches, in the state table's order.
    std::string States() {
        std::string out;
        for (int id : {IDC_COMBO_PORT, IDC_BTN_OPEN, IDC_BTN_CLOSE_PORT, IDC_EDIT_FREQ,
                       IDC_COMBO_BAUD, IDC_BTN_WRITE, IDC_BTN_READ}) {
            out += items[id].enabled ? 'E' : 'd';
            out += items[id].visible ? 'v' : 'h';
            out += ' ';
        }
        // Drops the trailing space so the result equals the state constants below.
        return out.substr(0, out.size() - 1);
    }
};

enum class Do {
    kType,
    kClick,
    kCommand,
    kSysCommand,
    kRemoval,
    kWatcherMessage,
    kCloseModeless,
    kSelectRate
};
// What `id` and `text` carry depends on `what`: typing and watcher messages use `text`; clicks and
// commands use `id`; selecting a rate uses `id` as the list index; removal and closing the
// modeless box use neither.
struct Event {
    Do what;
    int id = 0;
    std::string text = {};
};

// The expectations hold after the last event, not after each one. `boxes` is the whole list in
// order, so a box too many fails a row just as a missing one does.
struct Row {
    const char* name;
    std::vector<Event> events;  // after OnInitDialog
    std::string states;         // RecordingWindow::States()
    std::string status;
    std::string edit;
    std::vector<std::string> boxes;
    int32_t usbState;
    int progress;
};

// Read in the order of `States()`: the port list and Open are usable, Close is hidden, and the
// edit, the rate, Write and Read are shown but disabled. In the connected state Open is hidden in
// its turn and the port list is locked.
constexpr const char* kDisconnected = "Ev Ev Eh dv dv dv dv";
constexpr const char* kConnected = "dv Eh Ev Ev Ev Ev Ev";
const std::string kWarn = "<!> Frequency : 4200000~4700000 or 4097400";

class DialogLogic : public ::testing::TestWithParam<Row> {
protected:
    // The USB state is a global that outlives a test, so it is reset here. `m_window.dlg` is set
    // before `OnInitDialog`, because that call fills in the frequency and the window reports the
    // change straight back through the pointer.
    void SetUp() override {
        m_sim = test::StartFastModule();
        setenv("ORVANE_COM1", m_sim->SlavePath().c_str(), 1);
        g_nUsbState = 0;
        SetEventPump(&m_loop);
        g_hNotifyWnd.store(&m_notify, std::memory_order_release);
        m_window.dlg = &m_dlg;
        ASSERT_TRUE(m_dlg.OnInitDialog());
    }
    void TearDown() override {
        // The port is closed while the notify target and the event pump are still set. Both
        // globals are then cleared because they point at members of this fixture, which are
        // destroyed after this method.
        m_dlg.m_comm.Close();
        g_hNotifyWnd.store(nullptr, std::memory_order_release);
        SetEventPump(nullptr);
        unsetenv("ORVANE_COM1");
    }

    // Events enter where a toolkit would deliver them. Typing goes through the window, so the
    // limit and the change report apply. Selecting a rate sends the logic no message, so it counts
    // only when the logic reads the list.
    void Apply(const Event& e) {
        switch (e.what) {
            case Do::kType: m_window.SetItemText(IDC_EDIT_FREQ, e.text); break;
            case Do::kClick: m_dlg.Route(DialogMessage::kClicked, e.id); break;
            case Do::kCommand: m_dlg.Route(DialogMessage::kCommand, e.id); break;
            case Do::kSysCommand:
                m_dlg.Route(DialogMessage::kSysCommand, 0, {static_cast<uint32_t>(e.id), 0});
                break;
            case Do::kRemoval:
                m_dlg.DefWindowProc(WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, 0);
                break;
            case Do::kWatcherMessage: m_dlg.OnWatcherMessage(e.text); break;
            case Do::kCloseModeless: m_window.CloseModeless(); break;
            case Do::kSelectRate: m_window.SelectItem(IDC_COMBO_BAUD, e.id); break;
        }
    }

    // The logic as the port's event sink, as a window's loop delivers the watcher's posts.
    struct Sink : IPortEventSink {
        explicit Sink(COrvaneDlg& d) : dlg(d) {}
        void HandlePortReceived() override { dlg.Route(DialogMessage::kPortReceived, 0); }
        void HandleWatcherMessage(const std::string& text) override { dlg.OnWatcherMessage(text); }
        // A hang-up takes the same path as a removal event, so both lead to the same handling.
        void HandlePortHangUp() override {
            dlg.DefWindowProc(WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, 0);
        }
        COrvaneDlg& dlg;
    };

    // The order matters: each member refers to ones declared above it, and destruction runs in
    // reverse, so the notifier goes before the sink and loop it uses, and the simulated module
    // goes last.
    std::unique_ptr<sim::SimModule> m_sim;
    RecordingWindow m_window;
    COrvaneDlg m_dlg{m_window};
    ConsoleEventLoop m_loop;
    Sink m_sink{m_dlg};
    ConsolePortNotify m_notify{m_loop, m_sink};
};

TEST_F(DialogLogic, StartState) {
    EXPECT_EQ(m_window.States(), kDisconnected);
    EXPECT_EQ(m_window.items[IDC_EDIT_FREQ].text, "4575750");
    EXPECT_EQ(m_window.items[IDC_EDIT_FREQ].limit, 7);
    EXPECT_EQ(m_dlg.m_strFrequency, "4575750");
    EXPECT_EQ(m_window.items[IDC_STATIC_STATUS].text, "");
    EXPECT_EQ(m_window.items[IDC_COMBO_PORT].selected, 0);
    EXPECT_EQ(m_window.items[IDC_COMBO_BAUD].selected, 0);
    EXPECT_EQ(m_window.items[IDC_PROGRESS].high, 100);
    EXPECT_EQ(m_window.items[IDC_PROGRESS].position, 0);
    EXPECT_EQ(m_window.calls, std::vector<std::string>{"menu 16 101"});
    EXPECT_TRUE(m_window.boxes.empty());
}

TEST_P(DialogLogic, EventsGiveControlStatesTextsAndBoxes) {
    const Row& row = GetParam();
    for (const Event& e : row.events) Apply(e);
    EXPECT_EQ(m_window.States(), row.states);
    EXPECT_EQ(m_window.items[IDC_STATIC_STATUS].text, row.status);
    EXPECT_EQ(m_window.items[IDC_EDIT_FREQ].text, row.edit);
    EXPECT_EQ(m_window.boxes, row.boxes);
    EXPECT_EQ(g_nUsbState, row.usbState);
    EXPECT_EQ(m_window.items[IDC_PROGRESS].position, row.progress);
}

const Event kOpen{Do::kClick, IDC_BTN_OPEN};
const Event kClosePort{Do::kClick, IDC_BTN_CLOSE_PORT};

// The removal rows differ by history: with the port open, a removal disconnects, shows the box and
// sets the state to 2; after a close it sets 2 without a box; before the first open it changes
// nothing. Closing the port leaves the state at 1. In WriteRefused the bar still ends at 100, so a
// full bar alone does not mean success.
INSTANTIATE_TEST_SUITE_P(
    Rows, DialogLogic,
    ::testing::Values(
        Row{"ClampHigh", {{Do::kType, 0, "9999999"}}, kDisconnected, kWarn, "4700000", {}, 0, 0},
        Row{"ShortIsWarnedNotClamped", {{Do::kType, 0, "457575"}}, kDisconnected, kWarn,
            "457575", {}, 0, 0},
        Row{"BackInRange", {{Do::kType, 0, "9999999"}, {Do::kType, 0, "4200000"}},
            kDisconnected, "", "4200000", {}, 0, 0},
        Row{"Open", {kOpen}, kConnected, "", "4575750", {}, 1, 0},
        Row{"OpenWhileOpen", {kOpen, {Do::kClick, IDC_BTN_OPEN}}, kConnected, "", "4575750",
            {"owned:Port Open Error"}, 1, 0},
        Row{"ClosePort", {kOpen, kClosePort}, kDisconnected, "", "4575750", {}, 1, 0},
        Row{"RemovalWhileOpen", {kOpen, {Do::kRemoval}}, kDisconnected, "", "4575750",
            {std::string("owned:") + kUsbRemovedText}, 2, 0},
        Row{"RemovalAfterClose", {kOpen, kClosePort, {Do::kRemoval}}, kDisconnected, "",
            "4575750", {}, 2, 0},
        Row{"RemovalBeforeOpen", {{Do::kRemoval}}, kDisconnected, "", "4575750", {}, 0, 0},
        Row{"Read", {kOpen, {Do::kClick, IDC_BTN_READ}}, kConnected, "", "4575750",
            {"owned:Baud-rate : 512 / Frequency : 457.5750"}, 1, 100},
        Row{"F1WhileDisconnectedDoesNothing", {{Do::kCommand, ID_ACCEL_READ}}, kDisconnected,
            "", "4575750", {}, 0, 0},
        Row{"WriteByF2", {kOpen, {Do::kSelectRate, 1}, {Do::kType, 0, "4200000"},
                          {Do::kCommand, ID_ACCEL_WRITE}},
            kConnected, "success", "4200000", {}, 1, 100},
        Row{"WriteRefused", {kOpen, {Do::kType, 0, "457575"}, {Do::kClick, IDC_BTN_WRITE}},
            kConnected, "<!> Data error", "457575", {}, 1, 100},
        Row{"WatcherMessageIsModeless", {kOpen, {Do::kWatcherMessage, 0, "buff full"}},
            kConnected, "", "4575750", {"modeless:buff full"}, 1, 0},
        Row{"WatcherMessageAfterCloseIsDropped",
            {kOpen, kClosePort, {Do::kWatcherMessage, 0, "buff full"}}, kDisconnected, "",
            "4575750", {}, 1, 0},
        Row{"OneWatcherBoxAcrossCloseAndOpen",
            {kOpen, {Do::kWatcherMessage, 0, "buff full"}, kClosePort, kOpen,
             {Do::kWatcherMessage, 0, "buff full"}},
            kConnected, "", "4575750", {"modeless:buff full"}, 1, 0},
        Row{"NextWatcherBoxOnceTheFirstIsClosed",
            {kOpen, {Do::kWatcherMessage, 0, "buff full"}, {Do::kCloseModeless},
             {Do::kWatcherMessage, 0, "buff full"}},
            kConnected, "", "4575750", {"modeless:buff full", "modeless:buff full"}, 1, 0}),
    CaseName{});

TEST_F(DialogLogic, SystemCommandsAboutAndTheRest) {
    // Windows uses the low four bits of a system command itself, so the logic must ignore them:
    // the added 3 must still open the about box. `SC_CLOSE` is 0xF060, the 61536 passed on to the
    // default handling.
    Apply({Do::kSysCommand, static_cast<int>(IDM_ABOUTBOX | 0x3u)});
    Apply({Do::kSysCommand, static_cast<int>(SC_CLOSE)});
    EXPECT_EQ(m_window.calls,
              (std::vector<std::string>{"menu 16 101", "about box", "default 61536"}));
}

TEST_F(DialogLogic, OpenWatchesThePortAndClosePortLetsTheRegistrationGo) {
    Apply(kOpen);
    EXPECT_NE(m_dlg.m_hPortWatch, 0);
    EXPECT_EQ(m_dlg.m_hPortNotify, 7);
    Apply(kClosePort);
    EXPECT_EQ(m_dlg.m_hPortWatch, 0);
    // The full list is compared, so registering twice, or releasing before registering, would
    // fail.
    EXPECT_EQ(m_window.calls,
              (std::vector<std::string>{"menu 16 101", "watch port", "unwatch 7"}));
}

// COM3 and COM50 are not above fifty, the second COM57 is dropped, and LPT1, COM, COMX1 and the
// seven-digit COM1234567 are not taken as ports. Sorting is by number: as text, COM100 would come
// before COM51.
TEST(PortItems, PresentPortsAboveFiftyFollowTheListInNumberOrder) {
    std::vector<PortMapping> present;
    for (const char* name : {"COM3", "COM57", "COM100", "COM51", "COM50", "COM57", "LPT1",
                             "COM", "COMX1", "COM1234567"}) {
        present.push_back({.name = name});
    }
    EXPECT_EQ(PortItemsAboveTheList(present),
              (std::vector<std::string>{"COM51", "COM57", "COM100"}));
    EXPECT_TRUE(PortItemsAboveTheList({}).empty());
}

// Windows asks whether the port's device may go (the bridge disabled in Device Manager): the
// port is let go at once, while the question waits, and the removal box comes afterwards, once;
// the removal that follows finds it taken.
TEST_F(DialogLogic, QueryRemoveLetsThePortGoAtOnceAndTellsAfterwards) {
    Apply(kOpen);
    ASSERT_TRUE(m_dlg.IsPortOpen());
    const size_t boxes = m_window.boxes.size();
    // This first step only closes the port; the message sent further down brings the box. A box
    // shown here would hold up the answer until the user closed it.
    m_dlg.OnPortQueryRemove();
    EXPECT_FALSE(m_dlg.IsPortOpen()) << "the handle must be closed before the answer";
    EXPECT_EQ(m_window.boxes.size(), boxes) << "no box while the question waits";
    m_dlg.DefWindowProc(WM_DEVICECHANGE, DBT_DEVICEQUERYREMOVE, 0);
    ASSERT_EQ(m_window.boxes.size(), boxes + 1);
    EXPECT_EQ(m_window.boxes.back(), std::string("owned:") + kUsbRemovedText);
    // Both the completed removal and a repeated query must find nothing left to report, so the
    // count stays at one more than before.
    Apply({Do::kRemoval});
    m_dlg.DefWindowProc(WM_DEVICECHANGE, DBT_DEVICEQUERYREMOVE, 0);
    EXPECT_EQ(m_window.boxes.size(), boxes + 1) << "one box for one removal";
}

}  // namespace
}  // namespace orvane
