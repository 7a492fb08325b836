// A strict check that a text is one JSON value (RFC 8259), for tests of what orvanectl writes.
#pragma once

#include <string_view>

namespace orvane::test {

// Checks text by recursive descent without building a value. Each parser takes the view by
// reference, removes what it accepts from the front and returns false at the first mismatch, with
// the view left wherever it had got to. Arrays and objects call back into the value parser, so
// stack use grows with nesting. A value parser stops right after its value; it is the outermost
// check that refuses trailing text.
inline bool ParseJsonValue(std::string_view& s);

inline void SkipBlanks(std::string_view& s) {
    while (!s.empty() && (s[0] == ' ' || s[0] == '\t' || s[0] == '\n' || s[0] == '\r')) {
        s.remove_prefix(1);
    }
}

inline bool ParseJsonString(std::string_view& s) {
    if (s.empty() || s[0] != '"') return false;
    s.remove_prefix(1);
    while (!s.empty() && s[0] != '"') {
        // Unsigned, because bytes of UTF-8 text above 0x7F would be negative in a signed char and
        // be refused as control characters.
        const auto c = static_cast<unsigned char>(s[0]);
        if (c < 0x20) return false;
        if (c == '\\') {
            if (s.size() < 2) return false;
            if (s[1] == 'u') {
                if (s.size() < 6) return false;
                for (size_t i = 2; i < 6; ++i) {
                    if (std::string_view("0123456789abcdefABCDEF").find(s[i]) ==
                        std::string_view::npos) {
                        return false;
                    }
                }
                s.remove_prefix(6);
                continue;
            }
            if (std::string_view("\"\\/bfnrt").find(s[1]) == std::string_view::npos) return false;
            s.remove_prefix(2);
            continue;
        }
        s.remove_prefix(1);
    }
    // The text ended before the closing quote.
    if (s.empty()) return false;
    s.remove_prefix(1);
    return true;
}

inline bool ParseJsonNumber(std::string_view& s) {
    size_t i = 0;
    if (i < s.size() && s[i] == '-') ++i;
    const size_t digits = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    // Also the place where text that starts no value fails, since the number parser is tried last.
    if (i == digits) return false;
    if (i < s.size() && s[i] == '.') {
        ++i;
        const size_t fraction = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        if (i == fraction) return false;
    }
    s.remove_prefix(i);
    return true;
}

inline bool ParseJsonValue(std::string_view& s) {
    SkipBlanks(s);
    if (s.empty()) return false;
    if (s[0] == '"') return ParseJsonString(s);
    for (std::string_view word : {"true", "false", "null"}) {
        // Compares only the front: "truex" leaves "x" in the view, and the caller refuses it
        // because it wants a comma, a closing bracket or the end.
        if (s.substr(0, word.size()) == word) {
            s.remove_prefix(word.size());
            return true;
        }
    }
    if (s[0] == '{' || s[0] == '[') {
        const char close = s[0] == '{' ? '}' : ']';
        const bool object = s[0] == '{';
        s.remove_prefix(1);
        SkipBlanks(s);
        // The empty container is accepted only here. After a comma the loop demands another
        // member, so "[1,]" fails when the value parser meets the bracket.
        if (!s.empty() && s[0] == close) {
            s.remove_prefix(1);
            return true;
        }
        for (;;) {
            if (object) {
                SkipBlanks(s);
                if (!ParseJsonString(s)) return false;
                SkipBlanks(s);
                if (s.empty() || s[0] != ':') return false;
                s.remove_prefix(1);
            }
            if (!ParseJsonValue(s)) return false;
            SkipBlanks(s);
            if (s.empty()) return false;
            if (s[0] == close) {
                s.remove_prefix(1);
                return true;
            }
            if (s[0] != ',') return false;
            s.remove_prefix(1);
        }
    }
    return ParseJsonNumber(s);
}

// True when `text` is exactly one JSON value, blanks around it allowed.
inline bool IsJson(std::string_view text) {
    if (!ParseJsonValue(text)) return false;
    SkipBlanks(text);
    return text.empty();
}

}  // namespace orvane::test
