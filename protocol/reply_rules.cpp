/*
 * Turns the raw text of one wait into a verdict or into field values. Every judgement first deals
 * with the frame marks, then compares the remaining bytes with a fixed word. ReadReplyJudge
 * carries the text from check to check and shortens it on the way, so Fields() gives the intended
 * values only after the earlier checks have succeeded in order.
 */
#include "protocol/reply_rules.h"

#include "protocol/frame_marks.h"

namespace orvane {
namespace {

constexpr std::string_view kReadHeader = "ZEZOZID";
constexpr std::string_view kReadyWord = "YES";
constexpr std::string_view kSuccessWord = "SUCCESS";

// Removes every occurrence of `pattern`, scanning from the start; what is removed is not
// rescanned. An empty pattern removes nothing.
std::string RemoveAll(std::string_view text, std::string_view pattern) {
    if (pattern.empty()) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        // Near the end compare() takes only the bytes that are left, so a partial pattern there
        // counts as unequal and is kept.
        if (text.compare(pos, pattern.size(), pattern) == 0) {
            pos += pattern.size();
        } else {
            out += text[pos++];
        }
    }
    return out;
}

}  // namespace

// For ETX SOH EOT, SOH first joins the pair and then removes it, leaving nothing; pairs first
// finds no pair and leaves ETX EOT.
std::string StripFrameMarks(std::string_view text, StripOrder order) {
    if (order == StripOrder::kSohFirst) {
        return RemoveAll(RemoveAll(text, g_strFrameHead), g_strFrameTail);
    }
    return RemoveAll(RemoveAll(text, g_strFrameTail), g_strFrameHead);
}

std::string ExtractField(std::string_view text, char letter) {
    const size_t first = text.find(letter);
    if (first == std::string_view::npos) {
        return {};
    }
    const std::string_view rest = text.substr(first + 1);
    return std::string(rest.substr(0, rest.find(letter)));
}

bool ReadReplyJudge::HeadCheck() {
    if (m_text.empty() || g_strFrameHead.empty() || m_text.front() != g_strFrameHead.front()) {
        return false;
    }
    // A second call would fail, since no SOH is left in front.
    m_text = StripFrameMarks(m_text, StripOrder::kSohFirst);
    return true;
}

bool ReadReplyJudge::HeaderCheck() {
    if (m_text.compare(0, kReadHeader.size(), kReadHeader) != 0) {
        return false;
    }
    m_text = RemoveAll(m_text, kReadHeader);
    return true;
}

bool ReadReplyJudge::DataCheck() const { return !m_text.empty(); }

ReadFields ReadReplyJudge::Fields() const {
    ReadFields fields;
    // A field runs to the next same letter, not to the next field: in "B5F4575750S1" the B field
    // is "5F4575750S1", so the cut to one byte yields "5".
    fields.rateCode = ExtractField(m_text, 'B').substr(0, 1);
    fields.frequency = ExtractField(m_text, 'F').substr(0, 7);
    const std::string& f = fields.frequency;
    fields.megahertz = f.substr(0, 3);
    // "4575750" splits into "457" and "5750".
    fields.subMegahertz = f.size() > 4 ? f.substr(f.size() - 4) : f;
    return fields;
}

bool IsModuleReady(std::string_view collected) {
    const std::string text = StripFrameMarks(collected, StripOrder::kSohFirst);
    // The size test keeps the unsigned subtraction from wrapping on a text shorter than the word.
    const std::string_view tail = std::string_view(text).substr(
        text.size() > kReadyWord.size() ? text.size() - kReadyWord.size() : 0);
    return tail == kReadyWord;
}

bool IsWriteConfirmed(std::string_view collected) {
    return StripFrameMarks(collected, StripOrder::kPairsFirst) == kSuccessWord;
}

bool HoldsWholeFrame(std::string_view collected) {
    const size_t head = collected.find(g_strFrameHead);
    return head != std::string_view::npos &&
           collected.find(g_strFrameTail, head + g_strFrameHead.size()) != std::string_view::npos;
}

}  // namespace orvane
