// orvane-station.exe's window: the Windows station window, over the same core as the Qt one
// (app/station/station_front.h). A tile per bridge of the plan, in a grid, with its port, its
// label, its state in letters sized to the tile (a band coloured by the state), the last
// module's line and its counts; the line's counts, a STOP button and a status line below; with
// --scan, a field under each tile for the next module's label (Enter passes it on). The values
// come only from the plan given at start: nothing in the window changes them.
//
// Stopping (STOP, the close box, Alt+F4, WM_CLOSE from another program, the session ending)
// stops the station the graceful way, and the window goes once it has ended; the window's
// process killed ends the station's input, which stops it the same way. One beep for PASS,
// three for FAIL. F11 toggles full screen, Escape leaves it.
//
// A screen reader reads each tile as one line (its window text, the system's accessible name
// for a static control) and hears it change (EVENT_OBJECT_NAMECHANGE).
//
// User-interface thread. With a control map path, writes "id x y w h" lines in screen
// coordinates (whole, by a rename) once shown and after each layout: STOP is 1001, tile i is
// 1100 + i, its scan field 1200 + i.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "app/station/station_front.h"
#include "app/station/win32/station_child_win32.h"

namespace orvane::station {

class StationWindowWin32 {
public:
    StationWindowWin32(HINSTANCE instance, StationLaunch launch, std::wstring orvanectl,
                       std::string controlMapPath);
    ~StationWindowWin32();
    StationWindowWin32(const StationWindowWin32&) = delete;
    StationWindowWin32& operator=(const StationWindowWin32&) = delete;

    // Shows the window, starts the station and runs until the window has gone; the program's
    // exit status (0 when closed, 2 when the station refused its plan or record, or did not
    // start).
    int Run(int show);

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Create();
    void Layout();
    void WriteControlMap();
    void DrawTile(const DRAWITEMSTRUCT& item);
    void OnOutput(WPARAM ended, LPARAM chunk);
    void Refresh();
    void Ring(bool passed);
    void Stop();
    void Scan(size_t index);
    void ToggleFullScreen();
    int ScanIndex(HWND control) const;
    void SetStatus(const std::string& text);

    HINSTANCE m_instance;
    StationLaunch m_launch;
    std::wstring m_orvanectl;
    std::string m_controlMapPath;
    StationFeed m_feed;
    StationChild m_child;
    HWND m_hwnd = nullptr;
    std::vector<HWND> m_tiles;
    std::vector<HWND> m_scans;
    std::vector<std::wstring> m_spoken;  // each tile's name as last given
    HWND m_totals = nullptr;
    HWND m_stop = nullptr;
    HWND m_status = nullptr;
    HFONT m_titleFont = nullptr;
    HFONT m_textFont = nullptr;
    HFONT m_bigFont = nullptr;
    HFONT m_statusFont = nullptr;
    HFONT m_wordFont = nullptr;  // the state word's, fitted to the tiles' size
    int m_wordFontHeight = 0;
    bool m_stopping = false;
    bool m_ended = false;
    int m_exitStatus = 0;
    int m_ringsLeft = 0;  // FAIL's beeps still to sound
    bool m_fullScreen = false;
    WINDOWPLACEMENT m_placement{};  // its length set before use
    LONG_PTR m_style = 0;
};

}  // namespace orvane::station
