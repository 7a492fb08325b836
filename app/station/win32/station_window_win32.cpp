#include "app/station/win32/station_window_win32.h"

#include <cmath>
#include <cstdio>

#include "platform/printable_text.h"
#include "platform/win32/wide_text.h"

namespace orvane::station {
namespace {

constexpr wchar_t kClassName[] = L"OrvaneStationWindow";
constexpr UINT kOutputMessage = WM_APP + 1;  // from the station's reader thread
constexpr UINT_PTR kRingTimer = 1;
constexpr UINT kRingGapMs = 250;
constexpr int kStopId = 1001;
constexpr int kTotalsId = 1002;
constexpr int kStatusId = 1003;
constexpr int kTileId = 1100;
constexpr int kScanLabelId = 1300;
constexpr int kScanId = 1200;
constexpr size_t kScanChars = 128;
constexpr wchar_t kLongestWord[] = L"PROGRAMMING";  // the longest state word

HFONT Font(int pixels, bool bold) {
    return CreateFontW(-pixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Tahoma");
}

void Replace(HFONT& font, HFONT with) {
    if (font != nullptr) DeleteObject(font);
    font = with;
}

HWND Child(HWND parent, const wchar_t* type, const wchar_t* text, DWORD style, int id,
           HINSTANCE instance) {
    return CreateWindowExW(0, type, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
}

void Move(HWND control, int x, int y, int w, int h) {
    MoveWindow(control, x, y, std::max(w, 0), std::max(h, 0), TRUE);
}

}  // namespace

StationWindowWin32::StationWindowWin32(HINSTANCE instance, StationLaunch launch,
                                       std::wstring orvanectl, std::string controlMapPath)
    : m_instance(instance),
      m_launch(std::move(launch)),
      m_orvanectl(std::move(orvanectl)),
      m_controlMapPath(std::move(controlMapPath)),
      m_feed(m_launch.ports) {}

StationWindowWin32::~StationWindowWin32() {
    for (HFONT font : {m_titleFont, m_textFont, m_bigFont, m_statusFont, m_wordFont}) {
        if (font != nullptr) DeleteObject(font);
    }
}

int StationWindowWin32::Run(int show) {
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = Procedure;
    type.hInstance = m_instance;
    type.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    type.hIcon = LoadIconW(m_instance, MAKEINTRESOURCEW(1));
    type.lpszClassName = kClassName;
    RegisterClassExW(&type);
    m_hwnd = CreateWindowExW(WS_EX_CONTROLPARENT, kClassName, L"Orvane station",
                             WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                             1024, 700, nullptr, nullptr, m_instance, this);
    if (m_hwnd == nullptr) return kStationRefused;
    ShowWindow(m_hwnd, show);
    UpdateWindow(m_hwnd);
    WriteControlMap();
    std::string error;
    if (!m_child.Start(m_orvanectl, m_launch.arguments, m_hwnd, kOutputMessage, error)) {
        m_ended = true;
        m_exitStatus = kStationRefused;
        EnableWindow(m_stop, FALSE);
        SetStatus("The station could not start: " + error);
    }
    if (!m_scans.empty()) SetFocus(m_scans.front());
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_KEYDOWN &&
            (message.hwnd == m_hwnd || IsChild(m_hwnd, message.hwnd))) {
            if (message.wParam == VK_F11 || (message.wParam == VK_ESCAPE && m_fullScreen)) {
                ToggleFullScreen();
                continue;
            }
            if (message.wParam == VK_RETURN) {
                if (const int index = ScanIndex(message.hwnd); index >= 0) {
                    Scan(static_cast<size_t>(index));
                    continue;
                }
            }
        }
        if (IsDialogMessageW(m_hwnd, &message)) continue;  // Tab between the fields and STOP
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return m_exitStatus;
}

LRESULT CALLBACK StationWindowWin32::Procedure(HWND hwnd, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* self = static_cast<StationWindowWin32*>(create->lpCreateParams);
        self->m_hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<StationWindowWin32*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    return self->Handle(message, wParam, lParam);
}

LRESULT StationWindowWin32::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: Create(); return 0;
        case WM_SIZE:
            Layout();
            return 0;
        case WM_EXITSIZEMOVE: WriteControlMap(); return 0;
        case WM_GETMINMAXINFO: {
            auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
            limits->ptMinTrackSize = {480, 360};
            return 0;
        }
        case WM_DRAWITEM: DrawTile(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return TRUE;
        case WM_COMMAND:
            // STOP alone: Enter (the dialog manager's IDOK) and Escape (IDCANCEL) do nothing.
            if (LOWORD(wParam) == kStopId && HIWORD(wParam) == BN_CLICKED) Stop();
            return 0;
        case kOutputMessage: OnOutput(wParam, lParam); return 0;
        case WM_TIMER:
            if (wParam == kRingTimer) {
                MessageBeep(MB_ICONHAND);
                if (--m_ringsLeft <= 0) KillTimer(m_hwnd, kRingTimer);
            }
            return 0;
        case WM_CLOSE:
            if (m_ended) {
                DestroyWindow(m_hwnd);
            } else {
                Stop();  // the window goes once the station has ended
            }
            return 0;
        case WM_ENDSESSION:
            // The session ends once this returns: the station is stopped and given its time
            // to read back a module whose C7 went out and record it.
            if (wParam != FALSE && !m_ended) {
                Stop();
                m_child.Finish(20000);
            }
            return 0;
        case WM_DESTROY: PostQuitMessage(m_exitStatus); return 0;
        default: break;
    }
    return DefWindowProcW(m_hwnd, message, wParam, lParam);
}

void StationWindowWin32::Create() {
    m_bigFont = Font(30, true);
    m_statusFont = Font(17, false);
    const size_t count = m_feed.Tiles().Tiles().size();
    for (size_t i = 0; i < count; ++i) {
        const int index = static_cast<int>(i);
        m_tiles.push_back(Child(m_hwnd, L"Static", L"", SS_OWNERDRAW, kTileId + index,
                                m_instance));
        m_spoken.emplace_back();
        if (!m_launch.scanPorts.empty()) {
            // A static just before the field names it for a screen reader.
            const std::wstring label =
                L"Scan for " + Widen(EscapeControlBytes(m_launch.scanPorts[i])) + L":";
            const HWND caption = Child(m_hwnd, L"Static", label.c_str(),
                                       SS_RIGHT | SS_CENTERIMAGE | SS_NOPREFIX,
                                       kScanLabelId + index, m_instance);
            const HWND field =
                CreateWindowExW(WS_EX_CLIENTEDGE, L"Edit", L"",
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0, 0, 0,
                                m_hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kScanId + index)),
                                m_instance, nullptr);
            SendMessageW(field, EM_SETLIMITTEXT, kScanChars, 0);
            SendMessageW(caption, WM_SETFONT, reinterpret_cast<WPARAM>(m_statusFont), FALSE);
            m_scans.push_back(field);
        }
    }
    m_totals = Child(m_hwnd, L"Static", L"", SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX, kTotalsId,
                     m_instance);
    m_stop = Child(m_hwnd, L"Button", L"STOP", WS_TABSTOP | BS_PUSHBUTTON, kStopId, m_instance);
    m_status = Child(m_hwnd, L"Static", L"", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, kStatusId,
                     m_instance);
    for (HWND control : {m_totals, m_stop}) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(m_bigFont), FALSE);
    }
    SendMessageW(m_status, WM_SETFONT, reinterpret_cast<WPARAM>(m_statusFont), FALSE);
    SetStatus("Values from the plan " + EscapeControlBytes(m_launch.planPath) +
              "; they cannot be changed here. F11: full screen.");
    Refresh();
}

void StationWindowWin32::Layout() {
    RECT client{};
    GetClientRect(m_hwnd, &client);
    const int width = client.right, height = client.bottom;
    constexpr int kGap = 8, kStatusHeight = 26, kBarHeight = 64, kScanHeight = 34;
    const int count = static_cast<int>(m_tiles.size());
    const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(count))));
    const int rows = std::max(1, (count + columns - 1) / columns);
    const int gridHeight = height - kStatusHeight - kBarHeight - 3 * kGap;
    const int cellWidth = (width - kGap) / columns;
    const int cellHeight = std::max(0, gridHeight) / rows;
    const int scanHeight = m_scans.empty() ? 0 : kScanHeight;
    const int tileWidth = cellWidth - kGap;
    const int tileHeight = std::max(0, cellHeight - kGap - scanHeight);
    for (int i = 0; i < count; ++i) {
        const int x = kGap + (i % columns) * cellWidth;
        const int y = kGap + (i / columns) * cellHeight;
        Move(m_tiles[static_cast<size_t>(i)], x, y, tileWidth, tileHeight);
        if (!m_scans.empty()) {
            const int captionWidth = tileWidth * 2 / 5;
            Move(GetDlgItem(m_hwnd, kScanLabelId + i), x, y + tileHeight + 2, captionWidth - 4,
                 scanHeight - 4);
            Move(m_scans[static_cast<size_t>(i)], x + captionWidth, y + tileHeight + 2,
                 tileWidth - captionWidth, scanHeight - 4);
        }
    }
    const int barY = height - kStatusHeight - kBarHeight - kGap;
    constexpr int kStopWidth = 180;
    Move(m_totals, kGap, barY, width - kStopWidth - 3 * kGap, kBarHeight);
    Move(m_stop, width - kStopWidth - kGap, barY + 4, kStopWidth, kBarHeight - 8);
    Move(m_status, kGap, height - kStatusHeight - 2, width - 2 * kGap, kStatusHeight);

    // The tiles' letters follow the tiles' size: the state word fills its band's width.
    Replace(m_titleFont, Font(std::max(12, tileHeight / 11), true));
    Replace(m_textFont, Font(std::max(11, tileHeight / 16), false));
    if (!m_scans.empty()) {
        for (HWND field : m_scans) {
            SendMessageW(field, WM_SETFONT, reinterpret_cast<WPARAM>(m_statusFont), TRUE);
        }
    }
    const int bandHeight = tileHeight * 40 / 100;
    int wordHeight = std::max(10, bandHeight * 8 / 10);
    const HDC dc = GetDC(m_hwnd);
    for (; wordHeight > 10; wordHeight -= 2) {
        const HFONT trial = Font(wordHeight, true);
        const HGDIOBJ before = SelectObject(dc, trial);
        SIZE extent{};
        GetTextExtentPoint32W(dc, kLongestWord, static_cast<int>(wcslen(kLongestWord)), &extent);
        SelectObject(dc, before);
        DeleteObject(trial);
        if (extent.cx <= tileWidth * 9 / 10) break;
    }
    ReleaseDC(m_hwnd, dc);
    if (wordHeight != m_wordFontHeight || m_wordFont == nullptr) {
        Replace(m_wordFont, Font(wordHeight, true));
        m_wordFontHeight = wordHeight;
    }
    for (HWND tile : m_tiles) InvalidateRect(tile, nullptr, TRUE);
    if (IsWindowVisible(m_hwnd)) WriteControlMap();
}

void StationWindowWin32::WriteControlMap() {
    if (m_controlMapPath.empty() || m_hwnd == nullptr) return;
    // Written beside and moved over the map, so that a reader never finds it half written.
    const std::wstring path = Widen(m_controlMapPath);
    const std::wstring written = path + L".new";
    FILE* file = _wfopen(written.c_str(), L"w");
    if (file == nullptr) return;
    auto line = [file](int id, HWND control) {
        RECT r{};
        GetWindowRect(control, &r);
        std::fprintf(file, "%d %ld %ld %ld %ld\n", id, r.left, r.top, r.right - r.left,
                     r.bottom - r.top);
    };
    line(kStopId, m_stop);
    for (size_t i = 0; i < m_tiles.size(); ++i) line(kTileId + static_cast<int>(i), m_tiles[i]);
    for (size_t i = 0; i < m_scans.size(); ++i) line(kScanId + static_cast<int>(i), m_scans[i]);
    if (std::fclose(file) == 0) MoveFileExW(written.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

void StationWindowWin32::DrawTile(const DRAWITEMSTRUCT& item) {
    const auto index = static_cast<size_t>(static_cast<int>(item.CtlID) - kTileId);
    const std::vector<line::Tile>& tiles = m_feed.Tiles().Tiles();
    if (index >= tiles.size()) return;
    const line::Tile& tile = tiles[index];
    const HDC dc = item.hDC;
    const RECT r = item.rcItem;
    const int h = r.bottom - r.top;
    FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWTEXT));
    SetBkMode(dc, TRANSPARENT);
    RECT title{r.left + 6, r.top + 4, r.right - 6, r.top + h * 18 / 100};
    RECT band{r.left + 4, title.bottom, r.right - 4, title.bottom + h * 40 / 100};
    RECT text{r.left + 8, band.bottom + 4, r.right - 8, band.bottom + h * 26 / 100};
    RECT counts{r.left + 6, text.bottom, r.right - 6, r.bottom - 4};
    const HGDIOBJ before = SelectObject(dc, m_titleFont);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    const std::wstring head = Widen(tile.label.empty() ? tile.port : tile.port + "  " + tile.label);
    DrawTextW(dc, head.c_str(), -1, &title,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    const ToneColour tone = ColourOf(line::ToneOf(tile.state));
    const HBRUSH fill = CreateSolidBrush(RGB(tone.red, tone.green, tone.blue));
    FillRect(dc, &band, fill);
    DeleteObject(fill);
    SelectObject(dc, m_wordFont);
    SetTextColor(dc, RGB(255, 255, 255));
    const std::wstring word = Widen(line::TileStateWord(tile.state));
    DrawTextW(dc, word.c_str(), -1, &band, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, m_textFont);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    const std::wstring detail = Widen(line::TileText(tile));
    DrawTextW(dc, detail.c_str(), -1, &text,
              DT_CENTER | DT_WORDBREAK | DT_EDITCONTROL | DT_END_ELLIPSIS | DT_NOPREFIX);
    SelectObject(dc, m_titleFont);
    const std::wstring tally = std::to_wstring(tile.passed) + L" passed   " +
                               std::to_wstring(tile.failed) + L" failed";
    DrawTextW(dc, tally.c_str(), -1, &counts,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, before);
}

void StationWindowWin32::OnOutput(WPARAM ended, LPARAM chunk) {
    if (ended == 0) {
        const std::unique_ptr<std::string> bytes(reinterpret_cast<std::string*>(chunk));
        const StationFeed::Fed fed = m_feed.Feed(*bytes);
        if (fed.changed) Refresh();
        for (const bool passed : fed.rings) Ring(passed);
        return;
    }
    // The output has ended: the station is ending, if it has not already.
    const long code = m_child.Finish(10000);
    m_ended = true;
    EnableWindow(m_stop, FALSE);
    if (code == kStationRefused && !m_stopping) {
        m_exitStatus = kStationRefused;
        std::string why = m_child.Errors();
        while (!why.empty() && (why.back() == '\n' || why.back() == '\r')) why.pop_back();
        SetStatus("The station refused to start: " + EscapeControlBytes(why));
        return;  // the window stays, with the reason, until it is closed
    }
    if (m_stopping) {
        DestroyWindow(m_hwnd);
        return;
    }
    SetStatus("The station has ended (status " + std::to_string(code) + ").");
}

void StationWindowWin32::Refresh() {
    const std::vector<line::Tile>& tiles = m_feed.Tiles().Tiles();
    for (size_t i = 0; i < m_tiles.size() && i < tiles.size(); ++i) {
        std::wstring spoken = Widen(SpokenTile(tiles[i]));
        if (spoken != m_spoken[i]) {
            SetWindowTextW(m_tiles[i], spoken.c_str());
            m_spoken[i] = std::move(spoken);
            NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, m_tiles[i], OBJID_CLIENT, CHILDID_SELF);
        }
        InvalidateRect(m_tiles[i], nullptr, FALSE);
    }
    SetWindowTextW(m_totals, Widen(LineTotals(m_feed.Tiles())).c_str());
}

void StationWindowWin32::Ring(bool passed) {
    if (passed) {
        MessageBeep(MB_OK);
        return;
    }
    MessageBeep(MB_ICONHAND);
    m_ringsLeft = 2;
    SetTimer(m_hwnd, kRingTimer, kRingGapMs, nullptr);
}

void StationWindowWin32::Stop() {
    if (m_ended) {
        DestroyWindow(m_hwnd);
        return;
    }
    if (m_stopping) return;
    m_stopping = true;
    EnableWindow(m_stop, FALSE);
    SetStatus("Stopping: a module being programmed is read back and recorded first.");
    m_child.Write(StationStopWord());  // as SIGTERM would; its end follows on the output
}

void StationWindowWin32::Scan(size_t index) {
    const HWND field = m_scans[index];
    const int length = GetWindowTextLengthW(field);
    std::wstring text(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
    GetWindowTextW(field, text.data(), length + 1);
    text.resize(static_cast<size_t>(std::max(length, 0)));
    SetWindowTextW(field, L"");
    const std::string word = StationScanWord(m_launch, index, Narrow(text));
    if (!word.empty() && !m_ended) m_child.Write(word);
}

int StationWindowWin32::ScanIndex(HWND control) const {
    for (size_t i = 0; i < m_scans.size(); ++i) {
        if (m_scans[i] == control) return static_cast<int>(i);
    }
    return -1;
}

void StationWindowWin32::ToggleFullScreen() {
    if (!m_fullScreen) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        m_placement.length = sizeof m_placement;
        if (!GetWindowPlacement(m_hwnd, &m_placement) ||
            !GetMonitorInfoW(MonitorFromWindow(m_hwnd, MONITOR_DEFAULTTONEAREST), &monitor)) {
            return;
        }
        m_style = GetWindowLongPtrW(m_hwnd, GWL_STYLE);
        SetWindowLongPtrW(m_hwnd, GWL_STYLE, m_style & ~static_cast<LONG_PTR>(WS_OVERLAPPEDWINDOW));
        const RECT& screen = monitor.rcMonitor;
        SetWindowPos(m_hwnd, HWND_TOP, screen.left, screen.top, screen.right - screen.left,
                     screen.bottom - screen.top, SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
        m_fullScreen = true;
    } else {
        SetWindowLongPtrW(m_hwnd, GWL_STYLE, m_style);
        SetWindowPlacement(m_hwnd, &m_placement);
        SetWindowPos(m_hwnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER |
                         SWP_FRAMECHANGED);
        m_fullScreen = false;
    }
    WriteControlMap();
}

void StationWindowWin32::SetStatus(const std::string& text) {
    SetWindowTextW(m_status, Widen(text).c_str());
}

}  // namespace orvane::station
