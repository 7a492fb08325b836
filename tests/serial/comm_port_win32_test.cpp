// CCommPort's Windows part under Wine: a transfer that a driver leaves pending ends when Close
// asks, a port that an earlier program left with flow control on is clean after Open, and a
// frame written just before Close still goes out. The last two need COM ports set up by
// tests/wine/serial_wine.sh (ORVANE_TEST_PORT with a simulated module behind it,
// ORVANE_SPLIT_PORT with one that sends its answers in two parts, ORVANE_QUIET_PORT and
// ORVANE_QUIET_FOLDER for a line that reads only once the port is closed); without them they
// are skipped.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>

#include "protocol/frames.h"
#include "serial/comm_port.h"
#include "serial/win32/line_dcb.h"
#include "serial/win32/overlapped_transfer.h"
#include "tests/serial/comm_port_peer.h"
#include "tests/support/wait_until.h"
#include "tests/support/watcher_gate.h"
#include "tests/test_names.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;

// A pipe pair with an overlapped client end, and the events a transfer needs.
class PipePair : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string name =
            "\\\\.\\pipe\\orvane-test-" + std::to_string(GetCurrentProcessId());
        m_server = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                    PIPE_TYPE_BYTE, 1, 4096, 4096, 0, nullptr);
        ASSERT_NE(m_server, INVALID_HANDLE_VALUE);
        m_client = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
        ASSERT_NE(m_client, INVALID_HANDLE_VALUE);
        m_ovl.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    }
    void TearDown() override {
        for (HANDLE h : {m_stop, m_ovl.hEvent, m_client, m_server}) {
            if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
        }
    }
    HANDLE m_server = nullptr;
    HANDLE m_client = nullptr;
    HANDLE m_stop = nullptr;
    OVERLAPPED m_ovl{};
};

// A read on a pipe that nobody writes to stays pending until it is cancelled.
TEST_F(PipePair, PendingReadEndsWhenStopIsSet) {
    char buffer[64];
    auto transfer = std::async(std::launch::async, [&] {
        return OverlappedTransfer(m_client, m_ovl, m_stop, INFINITE,
                                  [&](DWORD* count, OVERLAPPED* o) {
                                      return ReadFile(m_client, buffer, sizeof buffer, count, o);
                                  });
    });
    EXPECT_EQ(transfer.wait_for(200ms), std::future_status::timeout) << "the read is pending";
    SetEvent(m_stop);
    // A generous bound, only so that a hang fails the test instead of the whole run.
    ASSERT_EQ(transfer.wait_for(30s), std::future_status::ready) << "the read did not end";
    const TransferEnd end = transfer.get();
    EXPECT_EQ(end.count, 0u);
    EXPECT_FALSE(end.abandoned);
    EXPECT_EQ(WaitForSingleObject(m_ovl.hEvent, 0), WAIT_OBJECT_0) << "the read was not ended";
}

// A write that the far end never takes (a bridge that stopped taking bytes, with a driver that
// does not keep to the write time-out) ends at its bound, cancelled, with less than all sent.
TEST_F(PipePair, WriteNobodyTakesEndsAtItsBound) {
    const std::string bytes(256 * 1024, 'x');
    auto transfer = std::async(std::launch::async, [&] {
        return OverlappedTransfer(
            m_client, m_ovl, nullptr, 300, [&](DWORD* count, OVERLAPPED* o) {
                return WriteFile(m_client, bytes.data(), static_cast<DWORD>(bytes.size()), count,
                                 o);
            });
    });
    ASSERT_EQ(transfer.wait_for(30s), std::future_status::ready) << "the write did not end";
    const TransferEnd end = transfer.get();
    EXPECT_LT(end.count, bytes.size());
    EXPECT_FALSE(end.abandoned);
    EXPECT_EQ(WaitForSingleObject(m_ovl.hEvent, 0), WAIT_OBJECT_0) << "the write is still pending";
}

class OnComPort : public ::testing::Test {
protected:
    void SetUp() override {
        const char* port = std::getenv("ORVANE_TEST_PORT");
        if (port == nullptr || *port == 0) GTEST_SKIP() << "no COM port with a module";
        m_port = port;
    }
    std::string m_port;
};

TEST_F(OnComPort, FlowControlLeftOnByAnEarlierProgramIsOffAfterOpen) {
    {
        const std::string path = "\\\\.\\" + m_port;
        const HANDLE earlier = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                           OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(earlier, INVALID_HANDLE_VALUE);
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        ASSERT_TRUE(GetCommState(earlier, &dcb));
        dcb.BaudRate = 115200;
        dcb.fOutxCtsFlow = TRUE;
        dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
        dcb.fOutX = TRUE;
        dcb.fInX = TRUE;
        ASSERT_TRUE(SetCommState(earlier, &dcb));
        DCB check{};
        check.DCBlength = sizeof check;
        ASSERT_TRUE(GetCommState(earlier, &check));
        ASSERT_TRUE(check.fOutxCtsFlow) << "this port does not keep hardware flow control";
        CloseHandle(earlier);
    }
    CCommPort port;
    ASSERT_TRUE(port.Open(m_port, 9600, 8, TWOSTOPBITS, NOPARITY));
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    ASSERT_TRUE(GetCommState(reinterpret_cast<HANDLE>(port.m_hPort), &dcb));
    EXPECT_FALSE(dcb.fOutxCtsFlow) << "hardware flow control (CTS)";
    EXPECT_FALSE(dcb.fOutxDsrFlow) << "hardware flow control (DSR)";
    EXPECT_NE(dcb.fRtsControl, static_cast<DWORD>(RTS_CONTROL_HANDSHAKE));
    EXPECT_FALSE(dcb.fOutX) << "software flow control (output)";
    EXPECT_FALSE(dcb.fInX) << "software flow control (input)";
    EXPECT_EQ(dcb.BaudRate, 9600u);
    EXPECT_EQ(dcb.ByteSize, 8);
    EXPECT_EQ(dcb.StopBits, TWOSTOPBITS);
    EXPECT_EQ(dcb.Parity, NOPARITY);
    port.Close();
}

// The DCB Open gives SetCommState, whatever the driver reported: every field that matters set,
// the reserved bits kept. SetCommState is documented to fail when XonChar equals XoffChar.
struct ReportedDcb {
    const char* name;
    void (*change)(DCB&);
    friend void PrintTo(const ReportedDcb& row, std::ostream* os) { *os << row.name; }
};

class LineDcbTable : public ::testing::TestWithParam<ReportedDcb> {};

TEST_P(LineDcbTable, EveryFieldThatMattersIsSet) {
    DCB reported{};
    GetParam().change(reported);
    const DCB dcb = LineDcb(reported, 9600, 8, TWOSTOPBITS, NOPARITY, 4192);
    EXPECT_EQ(dcb.DCBlength, sizeof(DCB));
    EXPECT_EQ(dcb.BaudRate, 9600u);
    EXPECT_EQ(dcb.ByteSize, 8);
    EXPECT_EQ(dcb.StopBits, TWOSTOPBITS);
    EXPECT_EQ(dcb.Parity, NOPARITY);
    EXPECT_TRUE(dcb.fBinary);
    EXPECT_FALSE(dcb.fParity);
    EXPECT_FALSE(dcb.fOutxCtsFlow);
    EXPECT_FALSE(dcb.fOutxDsrFlow);
    EXPECT_EQ(dcb.fDtrControl, static_cast<DWORD>(DTR_CONTROL_ENABLE));
    EXPECT_FALSE(dcb.fDsrSensitivity);
    EXPECT_TRUE(dcb.fTXContinueOnXoff);
    EXPECT_FALSE(dcb.fOutX);
    EXPECT_FALSE(dcb.fInX);
    EXPECT_FALSE(dcb.fErrorChar);
    EXPECT_FALSE(dcb.fNull);
    EXPECT_EQ(dcb.fRtsControl, static_cast<DWORD>(RTS_CONTROL_ENABLE));
    EXPECT_FALSE(dcb.fAbortOnError);
    EXPECT_EQ(dcb.wReserved, 0);
    EXPECT_EQ(dcb.XonChar, 0x11);
    EXPECT_EQ(dcb.XoffChar, 0x13);
    EXPECT_NE(dcb.XonChar, dcb.XoffChar);
    EXPECT_GT(dcb.XonLim, 0);
    EXPECT_GT(dcb.XoffLim, 0);
    EXPECT_LE(dcb.XonLim + dcb.XoffLim, 4192);
    EXPECT_EQ(dcb.ErrorChar, 0);
    EXPECT_EQ(dcb.EofChar, 0);
    EXPECT_EQ(dcb.EvtChar, 0);
    EXPECT_EQ(dcb.fDummy2, reported.fDummy2);
    EXPECT_EQ(dcb.wReserved1, reported.wReserved1);
}

INSTANTIATE_TEST_SUITE_P(
    Reported, LineDcbTable,
    ::testing::Values(
        ReportedDcb{"AllZero", [](DCB&) {}},
        ReportedDcb{"EqualXonXoff",
                    [](DCB& d) {
                        d.XonChar = 0x11;
                        d.XoffChar = 0x11;
                    }},
        ReportedDcb{"HugeLimits",
                    [](DCB& d) {
                        d.XonLim = 0xFFFF;
                        d.XoffLim = 0xFFFF;
                    }},
        ReportedDcb{"FlowControlLeftOn",
                    [](DCB& d) {
                        d.fOutxCtsFlow = d.fOutxDsrFlow = d.fOutX = d.fInX = TRUE;
                        d.fDsrSensitivity = TRUE;
                        d.fRtsControl = RTS_CONTROL_HANDSHAKE;
                        d.fDtrControl = DTR_CONTROL_HANDSHAKE;
                        d.fTXContinueOnXoff = FALSE;
                    }},
        ReportedDcb{"CharactersAndErrorsLeftOn",
                    [](DCB& d) {
                        d.EvtChar = '\n';
                        d.EofChar = 0x1A;
                        d.ErrorChar = '?';
                        d.fErrorChar = d.fNull = d.fAbortOnError = d.fParity = TRUE;
                        d.fBinary = FALSE;
                        d.Parity = EVENPARITY;
                        d.BaudRate = 115200;
                    }},
        ReportedDcb{"ReservedBitsSet", [](DCB& d) {
                        d.fDummy2 = 0x1234;
                        d.wReserved = 7;
                        d.wReserved1 = 0x5A5A;
                        d.DCBlength = 3;
                    }}),
    CaseName{});

// The take at a wait's end: every byte the system received before it is in the ring when it
// returns, wherever the scheduler holds the watcher thread (before its pass, between a read and
// its store, after a read that found the driver empty). COM1's module answers at once; the one
// on ORVANE_SPLIT_PORT sends the first bytes of its answer, and the rest a moment later.
enum class HoldAt { kBeforePass, kBetweenReadAndStore, kAfterEmptyRead };

struct HoldCase {
    const char* name;
    HoldAt at;
    friend void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }
};

class TakeWaiting : public ::testing::TestWithParam<HoldCase> {};

TEST_P(TakeWaiting, EveryByteReceivedBeforeTheTakeIsInTheRing) {
    const bool split = GetParam().at == HoldAt::kAfterEmptyRead;
    const char* name = std::getenv(split ? "ORVANE_SPLIT_PORT" : "ORVANE_TEST_PORT");
    if (name == nullptr) GTEST_SKIP() << "no COM port with a module";
    test::WatcherGate gate;
    CCommPort port;
    switch (GetParam().at) {
        case HoldAt::kBeforePass:
            port.m_seamBeforePass = [&] { gate.Hold(); };
            break;
        case HoldAt::kBetweenReadAndStore:
            port.m_seamReadBeforeStore = [&] { gate.Hold(); };
            port.m_seamTakeWaiting = [&] { gate.OpenIfArmed(); };  // it holds the read lock
            break;
        case HoldAt::kAfterEmptyRead:
            // Held once the first part is stored and the rest has reached the driver.
            port.m_seamAfterEmptyRead = [&] {
                if (port.RxQueued() == 0) return;
                ASSERT_TRUE(test::WaitUntil(
                    [&] { return CommPortTestPeer::QueuedInput(port) > 0; }, 10s))
                    << "the rest of the answer never came";
                gate.Hold();
            };
            break;
    }
    ASSERT_TRUE(port.Open(name, 9600, 8, TWOSTOPBITS, NOPARITY));
    gate.Arm();
    const std::string query = BuildQueryFrame("COMMPASS");
    ASSERT_EQ(port.Write(query.data(), static_cast<uint32_t>(query.size())), query.size());
    ASSERT_TRUE(gate.WaitUntilHolding(10s)) << "the watcher never got the answer";

    EXPECT_TRUE(port.RxTakeWaiting());
    std::string ring;
    port.RxDrainInto(ring);
    EXPECT_EQ(ring, "\x01YES\x03\x04");

    gate.OpenIfArmed();
    port.Close();
}

INSTANTIATE_TEST_SUITE_P(Seams, TakeWaiting,
                         ::testing::Values(HoldCase{"BeforeItsPass", HoldAt::kBeforePass},
                                           HoldCase{"BetweenAReadAndItsStore",
                                                    HoldAt::kBetweenReadAndStore},
                                           HoldCase{"AfterAReadFoundTheDriverEmpty",
                                                    HoldAt::kAfterEmptyRead}),
                         CaseName{});

// Close drops what has come in, not what has gone out: the far end, which reads nothing until
// the port is closed, still gets the whole frame.
TEST(QuietLine, CloseKeepsAFrameWrittenJustBefore) {
    const char* port = std::getenv("ORVANE_QUIET_PORT");
    const char* folder = std::getenv("ORVANE_QUIET_FOLDER");
    if (port == nullptr || folder == nullptr) GTEST_SKIP() << "no quiet line";
    const std::string frame = BuildC7Frame("1", "4200000");
    CCommPort comm;
    ASSERT_TRUE(comm.Open(port, 9600, 8, TWOSTOPBITS, NOPARITY));
    ASSERT_EQ(comm.Write(frame.data(), static_cast<uint32_t>(frame.size())), frame.size());
    comm.Close();

    // Now the far end may read: it is told how many bytes to wait for.
    const std::string dir = std::string(folder) + "\\";
    {
        std::ofstream closed(dir + "closed.new", std::ios::binary);
        closed << frame;
    }
    ASSERT_TRUE(MoveFileExA((dir + "closed.new").c_str(), (dir + "closed").c_str(),
                            MOVEFILE_REPLACE_EXISTING));
    const std::string receivedPath = dir + "received";
    ASSERT_TRUE(test::WaitUntil(
        [&] { return GetFileAttributesA(receivedPath.c_str()) != INVALID_FILE_ATTRIBUTES; },
        30s))
        << "the far end did not answer";
    std::ifstream in(receivedPath, std::ios::binary);
    const std::string received{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(received, frame) << received.size() << " of " << frame.size() << " bytes arrived";
}

}  // namespace
}  // namespace orvane
