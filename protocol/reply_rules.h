// Judging the module's replies. Pure functions of byte strings; every comparison is exact and
// case-sensitive, and any byte (0x00 and 0x80-0xFF included) passes through unharmed.
//
// A collected text is whatever arrived during one fixed wait: one reply, part of one, several,
// or nothing. The rules are written for such texts, not for single frames. They read the frame
// marks from g_strFrameHead / g_strFrameTail, so InitFrameMarks() must have run.
#pragma once

#include <string>
#include <string_view>

namespace orvane {

// The two orders in which StripFrameMarks may run its passes. They differ only on a text in
// which an SOH stands between an ETX and an EOT.
enum class StripOrder {
    kSohFirst,    // READ and COMMPASS replies
    kPairsFirst,  // the reply to the C1-C6 + C7 frames
};

// The text with every SOH and every ETX EOT pair removed, in the given order. Each pass scans
// from the start and does not rescan what it removed; a lone ETX or EOT stays.
std::string StripFrameMarks(std::string_view text, StripOrder order);

// The text after the first `letter`, up to (not including) the next `letter` or the end; empty
// when `letter` does not occur.
std::string ExtractField(std::string_view text, char letter);

// The values taken from a READ reply's data.
struct ReadFields {
    std::string rateCode;      // first byte of the B field; empty when that field is empty
    std::string frequency;     // first seven bytes of the F field (fewer when it is shorter)
    std::string megahertz;     // first three bytes of `frequency` (all of it when shorter)
    std::string subMegahertz;  // last four bytes of `frequency` (all of it when shorter)
};

// Judges a collected READ reply one check at a time, so that the caller can pace its progress
// bar between the checks. Call the checks in order and stop at the first that fails:
//   HeadCheck()   the text begins with SOH; on success the frame marks are stripped (SOH first)
//   HeaderCheck() the text begins with "ZEZOZID"; on success every "ZEZOZID" is removed
//   DataCheck()   something is left
//   Fields()      the data-rate code and the frequency parts
class ReadReplyJudge {
public:
    explicit ReadReplyJudge(std::string collected) : m_text(std::move(collected)) {}

    bool HeadCheck();
    bool HeaderCheck();
    bool DataCheck() const;
    ReadFields Fields() const;

    // The text in its current state (after the checks run so far).
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

// COMMPASS reply: after StripFrameMarks (SOH first), the last three bytes are "YES" (a shorter
// text is compared whole and so fails).
bool IsModuleReady(std::string_view collected);

// Reply to C1-C6 + C7: after StripFrameMarks (pairs first), the whole text is "SUCCESS".
bool IsWriteConfirmed(std::string_view collected);

// The text holds a whole frame of the envelope: an SOH with an ETX EOT somewhere after it,
// whatever stands between or around them. (What a module answers to PORT? is its own; a
// station only asks whether something framed came.)
bool HoldsWholeFrame(std::string_view collected);

}  // namespace orvane
