// What a parent orvanectl says to a worker on the worker's standard input, byte by byte:
//   an interrupt     one byte, the exit status it asks for (129 to 255)
//   a scanned label  'S', the label's bytes in lower-case hex, '\n'
//   the scans ended  'E', '\n' (the parent's own input of scans ended)
// Any other byte, a broken or overlong scan, and the end of the line count as the parent gone
// (an interrupt with status 129), as before there were scans. Pure; one thread per decoder.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::cli {

// The longest label a scan carries, in bytes.
inline constexpr size_t kScanLabelMax = 128;

// The bytes that carry `label` (at most kScanLabelMax bytes).
std::string ScanWord(std::string_view label);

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

}  // namespace orvane::cli
