// What a parent says to orvanectl on its standard input, byte by byte: a parent orvanectl to
// each of its workers, and a front end to `station --stdin-control` (a station window):
//   an interrupt     one byte, the exit status it asks for (129 to 255; 143 stops the way
//                    SIGTERM does)
//   a scan           'S', the scan's bytes in lower-case hex, '\n': to a worker the label
//                    alone; to a station, the line a scanner would type (PORT LABEL with
//                    several ports)
//   the scans ended  'E', '\n' (the parent's own input of scans ended)
// Any other byte, a broken or overlong scan, and the end of the line count as the parent gone
// (an interrupt with status 129). Pure; one thread per decoder.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::line {

// The longest label a scan carries, in bytes.
inline constexpr size_t kScanLabelMax = 128;

// The most bytes a scan word carries: a port's name, a blank and a label.
inline constexpr size_t kScanWordMax = 512;

// The bytes that carry `scan` (at most kScanWordMax bytes of it).
std::string ScanWord(std::string_view scan);

struct ParentWord {
    int status = 0;     // an interrupt's exit status; 0 for a scan
    std::string scan;   // the label, when status is 0 and not `scansEnded`
    bool scansEnded = false;
};

// The bytes that say the scans ended.
std::string ScansEndedWord();

class ParentLineDecoder {
public:
    // One byte of the line; a word when it ends one.
    std::optional<ParentWord> Feed(unsigned char byte);

private:
    bool m_inScan = false;
    bool m_inEnd = false;
    std::string m_hex;
};

}  // namespace orvane::line
