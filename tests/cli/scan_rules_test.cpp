// The scans: what a line on standard input gives (one port, several), and the words a parent
// passes to its workers with them, byte by byte, beside the interrupts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "line/parent_line.h"
#include "tools/cli/scan_input.h"

namespace orvane::cli {
namespace {

TEST(ScanLine, OnePortTakesTheLineAsTheLabel) {
    const struct {
        const char* line;
        const char* label;
        bool refused;
    } rows[] = {
        {"A-0001", "A-0001", false},
        {"  A 0001 \r", "A 0001", false},  // a scanner's CR LF; blanks around
        {"", "", false},                   // a blank line is nothing
        {" \r", "", false},
        {"A\x1b[2J", "", true},            // a control byte
        {"\xc3\x9cnit-7", "\xc3\x9cnit-7", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        const ScanLine scan = ParseScanLine(row.line, {"/dev/ttyUSB0"});
        EXPECT_EQ(scan.label, row.label);
        EXPECT_EQ(!scan.error.empty(), row.refused) << scan.error;
        EXPECT_EQ(scan.port, "");
    }
    EXPECT_EQ(ParseScanLine(std::string(128, 'x'), {"COM3"}).label.size(), 128u);
    EXPECT_NE(ParseScanLine(std::string(129, 'x'), {"COM3"}).error, "");
}

TEST(ScanLine, SeveralPortsTakePortThenLabel) {
    const std::vector<std::string> ports = {"COM3", "/dev/ttyUSB1"};
    const struct {
        const char* line;
        const char* port;
        const char* label;
        bool refused;
    } rows[] = {
        {"COM3 A-1", "COM3", "A-1", false},
        {"com3\tA-1", "COM3", "A-1", false},  // a COM name in any case
        {"/dev/ttyUSB1 B 2", "/dev/ttyUSB1", "B 2", false},
        {"COM4 A-1", "", "", true},           // not on the plan
        {"COM03 A-1", "", "", true},
        {"A-1", "", "", true},                // no port
        {"COM3   ", "", "", true},            // no label
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        const ScanLine scan = ParseScanLine(row.line, ports);
        EXPECT_EQ(scan.port, row.refused ? "" : row.port);
        EXPECT_EQ(scan.label, row.label);
        EXPECT_EQ(!scan.error.empty(), row.refused) << scan.error;
    }
}

// The words as a worker's reader gets them, byte by byte.
std::vector<line::ParentWord> Decoded(const std::string& bytes) {
    line::ParentLineDecoder decoder;
    std::vector<line::ParentWord> words;
    for (const char c : bytes) {
        if (auto word = decoder.Feed(static_cast<unsigned char>(c))) words.push_back(*word);
    }
    return words;
}

TEST(ParentLine, ScansAndInterruptsComeApartWhateverTheLabelHolds) {
    const std::string label = "A-\xc3\x9c\x82\xff\x01 1";  // bytes above 0x80 look like statuses
    const auto words = Decoded(line::ScanWord(label) + "\x82" + line::ScanWord("") + line::ScansEndedWord() +
                               "\x8f");
    ASSERT_EQ(words.size(), 5u);
    EXPECT_EQ(words[0].status, 0);
    EXPECT_EQ(words[0].scan, label);
    EXPECT_EQ(words[1].status, 130);
    EXPECT_EQ(words[2].status, 0);
    EXPECT_EQ(words[2].scan, "");
    EXPECT_TRUE(words[3].scansEnded);
    EXPECT_EQ(words[4].status, 143);
}

TEST(ParentLine, AStationsScanCarriesItsPortAndTheLongestLabel) {
    const std::string line = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0 " +
                             std::string(line::kScanLabelMax, 'L');
    const auto words = Decoded(line::ScanWord(line));
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0].status, 0);
    EXPECT_EQ(words[0].scan, line);
}

TEST(ParentLine, ABrokenWordIsTheParentGone) {
    for (const std::string& bytes : {std::string("x"), std::string("S4\n"), std::string("S4g"),
                                    std::string("Ex"),
                                    std::string("S") + std::string(2 * line::kScanWordMax + 2, 'a')}) {
        SCOPED_TRACE(bytes.substr(0, 8));
        const auto words = Decoded(bytes);
        ASSERT_FALSE(words.empty());
        EXPECT_EQ(words.front().status, 129);
    }
}

}  // namespace
}  // namespace orvane::cli
