// The receive ring's rules, on a port object that is never opened.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "serial/comm_port.h"

namespace orvane {
namespace {

// Drives the receive ring through its store and drain calls, and looks at the raw indices and
// slots where wrapping matters. The test data cycles through 1 to 255 and leaves out zero, because
// the drain drops NUL bytes and the totals would no longer match. For example, three bytes
// starting at 254 are 254, 255, 1. Each test builds its own port, so both indices start fresh and
// the amount stored beforehand decides where the next byte lands.
std::vector<uint8_t> Pattern(size_t n, uint8_t first = 1) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) {
        bytes[i] = static_cast<uint8_t>(1 + (first - 1 + i) % 255);  // never 0
    }
    return bytes;
}

// Stores in pieces of at most one chunk: 2144 bytes go in as 2048 and then 96. A failed
// ASSERT_TRUE leaves only this helper, so the calling test runs on.
void Fill(CCommPort& port, size_t n) {
    const auto bytes = Pattern(n);
    for (size_t done = 0; done < n;) {
        const size_t chunk = std::min<size_t>(CCommPort::kChunkSize, n - done);
        ASSERT_TRUE(port.RxStore(bytes.data() + done, static_cast<uint32_t>(chunk)));
        done += chunk;
    }
}

TEST(RxRing, EmptyRingTakesAWholeChunk) {
    CCommPort port;
    const auto chunk = Pattern(CCommPort::kChunkSize);
    EXPECT_TRUE(port.RxStore(chunk.data(), CCommPort::kChunkSize));
    EXPECT_EQ(port.RxQueued(), 2048);
}

TEST(RxRing, ChunkThatDoesNotFitIsRefusedWholeAndRingUnchanged) {
    CCommPort port;
    Fill(port, 2144);
    // Starts at 77 so that a refused chunk written over stored bytes would show up in the drained
    // text.
    const auto chunk = Pattern(CCommPort::kChunkSize, 77);
    EXPECT_FALSE(port.RxStore(chunk.data(), CCommPort::kChunkSize));
    EXPECT_EQ(port.RxQueued(), 2144);
    std::string out;
    EXPECT_EQ(port.RxDrainInto(out), 2144);
    const auto expected = Pattern(2144);
    EXPECT_EQ(out, std::string(expected.begin(), expected.end()));
}

TEST(RxRing, ChunkThatFitsExactlyFillsTheRingToOneFreeSlot) {
    CCommPort port;
    // The ring has 4192 slots and holds at most 4191 bytes: 2143 + 2048 = 4191 just fits, while
    // 2144 + 2048 in the test above is one too many. Filling the last slot would make the two
    // indices equal, as they are in an empty ring.
    Fill(port, 2143);
    const auto chunk = Pattern(CCommPort::kChunkSize);
    EXPECT_TRUE(port.RxStore(chunk.data(), CCommPort::kChunkSize));
    EXPECT_EQ(port.RxQueued(), CCommPort::kRingSize - 1);
    const uint8_t one = 1;
    EXPECT_FALSE(port.RxStore(&one, 1)) << "a full ring keeps one slot free";
}

TEST(RxRing, WrapsAtTheEndWithoutTouchingOtherSlots) {
    CCommPort port;
    // Storing and draining 4190 bytes moves both indices there without leaving data behind, so the
    // next three bytes take slots 4190, 4191 and 0.
    Fill(port, 4190);
    std::string drained;
    port.RxDrainInto(drained);
    ASSERT_EQ(port.m_nRxIn.load(), 4190);
    // Sentinels in the slots the three bytes must not touch.
    port.m_rxRing[1] = 0xEE;
    port.m_rxRing[4189] = 0xEE;
    const uint8_t three[] = {0x41, 0x42, 0x43};
    ASSERT_TRUE(port.RxStore(three, 3));
    EXPECT_EQ(port.m_nRxIn.load(), 1);
    EXPECT_EQ(port.m_rxRing[4190], 0x41);
    EXPECT_EQ(port.m_rxRing[4191], 0x42);
    EXPECT_EQ(port.m_rxRing[0], 0x43);
    EXPECT_EQ(port.m_rxRing[1], 0xEE);
    EXPECT_EQ(port.m_rxRing[4189], 0xEE);
    std::string out;
    EXPECT_EQ(port.RxDrainInto(out), 3);
    EXPECT_EQ(out, "ABC");
    EXPECT_EQ(port.m_nRxOut.load(), 1);
}

TEST(RxRing, DrainDropsNulBytesAndKeepsHighBytes) {
    CCommPort port;
    const uint8_t bytes[] = {0x01, 0x41, 0x00, 0x42, 0xFF};
    ASSERT_TRUE(port.RxStore(bytes, sizeof bytes));
    std::string out = "x";
    // The result counts the bytes taken out of the ring, the dropped NUL included: five are taken,
    // four are appended.
    EXPECT_EQ(port.RxDrainInto(out), 5);
    EXPECT_EQ(out, "x\x01\x41\x42\xFF");
}

TEST(RxRing, DrainOfEmptyRingLeavesTextUnchanged) {
    CCommPort port;
    std::string out = "kept";
    EXPECT_EQ(port.RxDrainInto(out), 0);
    EXPECT_EQ(out, "kept");
}

// One producer, one consumer, no lock: every byte arrives once and in order. Run under the
// thread sanitizer by scripts/test.
TEST(RxRing, TwoThreadsMoveEveryByteInOrder) {
    CCommPort port;
    constexpr size_t kTotal = 2'000'000;
    std::thread producer([&] {
        std::mt19937 random(7);
        std::vector<uint8_t> chunk;
        size_t sent = 0;
        while (sent < kTotal) {
            const size_t n = std::min<size_t>(1 + random() % CCommPort::kChunkSize, kTotal - sent);
            // Continues the cycle across chunks: after 300 bytes the next is 1 + 300 % 255 = 46,
            // which is what the consumer expects at position 300.
            chunk = Pattern(n, static_cast<uint8_t>(1 + sent % 255));
            // A refused store leaves nothing behind, so the whole chunk can be offered again
            // without duplicating bytes.
            while (!port.RxStore(chunk.data(), static_cast<uint32_t>(n))) {
                std::this_thread::yield();
            }
            sent += n;
        }
    });
    size_t received = 0;
    uint64_t mismatches = 0;
    std::string out;
    while (received < kTotal) {
        out.clear();
        port.RxDrainInto(out);
        for (char c : out) {
            const auto expected = static_cast<uint8_t>(1 + received % 255);
            // Counted rather than asserted: a fatal assertion would return while the producer is
            // still joinable, and destroying such a std::thread ends the process.
            mismatches += static_cast<uint8_t>(c) != expected;
            ++received;
        }
        if (out.empty()) {
            std::this_thread::yield();
        }
    }
    producer.join();
    EXPECT_EQ(received, kTotal);
    EXPECT_EQ(mismatches, 0u);
    EXPECT_EQ(port.RxQueued(), 0);
}

}  // namespace
}  // namespace orvane
