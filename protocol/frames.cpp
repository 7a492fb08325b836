/*
 * Each command body goes through one helper that adds the SOH, ETX and EOT marks, so the builders
 * differ only in the body they assemble. FrameName works in the other direction: it rebuilds the
 * fixed frames and compares whole strings, and it knows a C7 frame by its start and last byte,
 * because the rate code and frequency inside it vary.
 */
#include "protocol/frames.h"

#include "protocol/frame_marks.h"

namespace orvane {
namespace {

// Fixed values the module expects in every configuration frame.
constexpr std::string_view kFixedFieldValue = "1234567";

std::string Framed(std::string_view body) {
    std::string frame;
    frame.reserve(body.size() + 3);
    frame += SOH;
    frame += body;
    frame += ETX;
    frame += EOT;
    return frame;
}

}  // namespace

std::string BuildQueryFrame(std::string_view word) {
    std::string body(word);
    body += '?';
    return Framed(body);
}

std::string BuildReadFrame() { return Framed("READ"); }

std::string BuildC1C6Frame() {
    std::string body;
    for (char n = '1'; n <= '6'; ++n) {
        body += 'C';
        body += n;
        body += kFixedFieldValue;
    }
    return Framed(body);
}

std::string BuildC7Frame(std::string_view rateCode, std::string_view frequency) {
    std::string body = "C7";
    body += kFixedFieldValue;
    body += 'B';
    body += rateCode;
    body += 'F';
    body += frequency;
    body += "S12345678";
    body += "OZUX";
    body += "M8";
    body += "AV__";
    body += "T008";
    body += "L0123456789";
    body += "I1";
    return Framed(body);
}

std::string_view FrameName(std::string_view frame) {
    if (frame == BuildQueryFrame("PORT")) return "PORT?";
    if (frame == BuildQueryFrame("COMMPASS")) return "COMMPASS?";
    if (frame == BuildReadFrame()) return "READ";
    if (frame == BuildC1C6Frame()) return "C1-C6";
    // The first three bytes of the framed "C7" are SOH, 'C' and '7', which precede the variable
    // fields. The C1-C6 frame has '1' in third place and cannot match.
    const std::string c7Start = Framed("C7").substr(0, 3);
    if (frame.size() > c7Start.size() && frame.substr(0, 3) == c7Start &&
        frame.back() == EOT) {
        return "C7";
    }
    return "other";
}

}  // namespace orvane
