/*
 * Encodes scans and the end of scans as bytes, and decodes such bytes one at a time. Feed keeps
 * its place between calls in two flags and the hex digits gathered so far, and leaves both flags
 * clear whenever it returns a word, so the next byte starts a new one.
 */
#include "line/parent_line.h"

namespace orvane::line {
namespace {

constexpr int kParentGone = 129;

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string ScanWord(std::string_view scan) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string word = "S";
    // The rest of a longer scan is dropped, as Feed would refuse the word.
    for (const char c : scan.substr(0, kScanWordMax)) {
        const auto byte = static_cast<unsigned char>(c);
        word += kDigits[byte >> 4];
        word += kDigits[byte & 0x0f];
    }
    return word + "\n";
}

std::string ScansEndedWord() { return "E\n"; }

std::optional<ParentWord> ParentLineDecoder::Feed(unsigned char byte) {
    if (m_inEnd) {
        m_inEnd = false;
        if (byte == '\n') return ParentWord{0, {}, true};
        return ParentWord{kParentGone, {}};
    }
    if (!m_inScan) {
        if (byte == 'E') {
            m_inEnd = true;
            return std::nullopt;
        }
        if (byte == 'S') {
            m_inScan = true;
            m_hex.clear();
            return std::nullopt;
        }
        // Interrupts lie above 128, so they can't be mistaken for the letters 'S' and 'E'. 143
        // gives status 143; 'x' (120) gives 129.
        return ParentWord{byte > 128 ? byte : kParentGone, {}};
    }
    // A line end after an odd number of digits falls through to the broken word below. "41" gives
    // 4 * 16 + 1 = 65, an 'A'.
    if (byte == '\n' && m_hex.size() % 2 == 0) {
        m_inScan = false;
        ParentWord word;
        for (size_t i = 0; i < m_hex.size(); i += 2) {
            word.scan += static_cast<char>(HexValue(m_hex[i]) * 16 + HexValue(m_hex[i + 1]));
        }
        return word;
    }
    if (HexValue(static_cast<char>(byte)) >= 0 && m_hex.size() < 2 * kScanWordMax) {
        m_hex += static_cast<char>(byte);
        return std::nullopt;
    }
    m_inScan = false;  // a broken word: the line is not the parent's any more
    return ParentWord{kParentGone, {}};
}

}  // namespace orvane::line
