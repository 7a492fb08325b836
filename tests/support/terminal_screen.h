// What a terminal of a given width shows after a program's output, for tests that run a
// program on a pseudo-terminal: printable bytes fill a line and wrap after its last column (at
// the next byte, as xterm does), CR goes to the start of the line, LF down, ESC [ n A up n
// lines, ESC [ 2 K clears the line; other sequences (renditions) and the bell show nothing.
// Counts how often a line wrapped and where. Enough for line-based output, not a full VT100.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace orvane::test {

class TerminalScreen {
public:
    explicit TerminalScreen(size_t columns) : m_columns(columns) {}

    void Feed(const std::string& bytes) {
        for (size_t i = 0; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (c == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
                size_t end = i + 2;
                while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e)) ++end;
                if (end == bytes.size()) return;
                const std::string parameter = bytes.substr(i + 2, end - i - 2);
                if (bytes[end] == 'A') {
                    const size_t up = parameter.empty() ? 1 : std::stoul(parameter);
                    m_row = up > m_row ? 0 : m_row - up;
                    m_pendingWrap = false;
                } else if (bytes[end] == 'K' && parameter == "2") {
                    Line().clear();
                }
                i = end;
            } else if (c == '\r') {
                m_column = 0;
                m_pendingWrap = false;
            } else if (c == '\n') {
                ++m_row;
                m_pendingWrap = false;
            } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) {
                if (m_pendingWrap) {
                    m_wrappedRows.push_back(m_row);
                    ++m_row;
                    m_column = 0;
                    m_pendingWrap = false;
                }
                std::string& line = Line();
                if (line.size() <= m_column) line.resize(m_column + 1, ' ');
                line[m_column] = c;
                if (++m_column == m_columns) {
                    m_pendingWrap = true;
                    m_column = m_columns - 1;
                }
            }
        }
    }

    // The lines shown, the last empty ones left off.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines = m_lines;
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        return lines;
    }
    // The rows a wrap left, in the order it happened.
    const std::vector<size_t>& WrappedRows() const { return m_wrappedRows; }

private:
    std::string& Line() {
        if (m_lines.size() <= m_row) m_lines.resize(m_row + 1);
        return m_lines[m_row];
    }

    size_t m_columns;
    std::vector<std::string> m_lines;
    size_t m_row = 0;
    size_t m_column = 0;
    bool m_pendingWrap = false;
    std::vector<size_t> m_wrappedRows;
};

}  // namespace orvane::test
