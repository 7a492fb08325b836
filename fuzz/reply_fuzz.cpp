// Fuzzes the reply judging and the setting rules with arbitrary byte strings. Besides "no crash
// and no sanitizer report", it checks the invariants the exchanges rely on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "protocol/frame_marks.h"
#include "protocol/reply_rules.h"
#include "protocol/setting_rules.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void FuzzReadReply(const std::string& text) {
    orvane::ReadReplyJudge judge(text);
    if (!judge.HeadCheck()) {
        Require(text.empty() || text[0] != orvane::SOH);
        return;
    }
    const size_t stripped = judge.Text().size();
    if (!judge.HeaderCheck()) {
        return;
    }
    // One pass removes whole headers only (a removal may join a new one, which stays).
    Require(judge.Text().size() < stripped && (stripped - judge.Text().size()) % 7 == 0);
    if (!judge.DataCheck()) {
        return;
    }
    const orvane::ReadFields f = judge.Fields();
    Require(f.rateCode.size() <= 1);
    Require(f.frequency.size() <= 7);
    Require(f.megahertz.size() <= 3);
    Require(f.subMegahertz.size() <= 4);
    Require(f.frequency.compare(0, f.megahertz.size(), f.megahertz) == 0);
}

void FuzzStrip(const std::string& text) {
    using orvane::StripOrder;
    for (StripOrder order : {StripOrder::kSohFirst, StripOrder::kPairsFirst}) {
        const std::string out = orvane::StripFrameMarks(text, order);
        Require(out.size() <= text.size());
        Require(out.find(orvane::SOH) == std::string::npos);
    }
    // Judgements never throw and agree with their definitions.
    if (orvane::IsWriteConfirmed(text)) {
        Require(orvane::StripFrameMarks(text, StripOrder::kPairsFirst) == "SUCCESS");
    }
    if (orvane::IsModuleReady(text)) {
        const std::string stripped = orvane::StripFrameMarks(text, StripOrder::kSohFirst);
        Require(stripped.size() >= 3 && stripped.compare(stripped.size() - 3, 3, "YES") == 0);
    }
}

void FuzzSettings(const std::string& text) {
    const int32_t value = orvane::FrequencyValue(text);
    const orvane::FrequencyVerdict verdict = orvane::CheckFrequencyText(text);
    // For what the edit can hold (at most seven bytes), the WRITE-time test accepts exactly
    // what the live check accepts.
    if (text.size() <= orvane::kFrequencyTextLength) {
        Require((verdict == orvane::FV_ACCEPTED) == orvane::IsFrequencyAllowed(value));
    }
    if (auto clamped = orvane::ClampedFrequencyText(verdict)) {
        Require(text.size() == orvane::kFrequencyTextLength);
        Require(orvane::CheckFrequencyText(*clamped) == orvane::FV_ACCEPTED);
    }
    const std::string code = orvane::RateCodeFromText(text);
    Require(code == "5" || code == "1");
    Require(orvane::RateTextFromCode(code) == (code == "5" ? "512" : "1200"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvane::InitFrameMarks();
    const std::string text(reinterpret_cast<const char*>(data), size);
    FuzzReadReply(text);
    FuzzStrip(text);
    FuzzSettings(text);
    return 0;
}
