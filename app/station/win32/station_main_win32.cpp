// orvane-station.exe: the Windows station window (app/station/win32/station_window_win32.h),
// with the command line of app/station/station_front.h; orvanectl.exe beside it runs the
// station. `--control-map FILE` first also writes where the window's controls are on the
// screen (for tools that click it from outside).
// Exit status: 0 when closed, 2 for arguments or a plan the station refused.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "app/station/station_front.h"
#include "app/station/win32/station_window_win32.h"
#include "platform/program_arguments.h"
#include "platform/win32/program_file.h"
#include "platform/win32/wide_text.h"

namespace {

// Text for whoever started the program: on its standard error when it has one (a console, a
// pipe), else in a message box.
void Tell(const std::string& text, bool error) {
    const HANDLE out = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (out != nullptr && out != INVALID_HANDLE_VALUE && GetFileType(out) != FILE_TYPE_UNKNOWN) {
        DWORD written = 0;
        WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    MessageBoxW(nullptr, orvane::Widen(text).c_str(), L"orvane-station",
                error ? UINT{MB_OK | MB_ICONERROR} : UINT{MB_OK | MB_ICONINFORMATION});
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    using orvane::station::StationLaunch;
    std::vector<std::string> args = orvane::ProgramArguments(0, nullptr);
    if (!args.empty()) args.erase(args.begin());
    std::string controlMap;
    if (args.size() >= 2 && args[0] == "--control-map") {
        controlMap = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    StationLaunch launch = orvane::station::ParseStationLaunch(args);
    switch (launch.action) {
        case StationLaunch::Action::kVersion:
            Tell(std::string(orvane::station::kStationVersion) + "\n", false);
            return 0;
        case StationLaunch::Action::kHelp: Tell(orvane::station::kStationUsage, false); return 0;
        case StationLaunch::Action::kRefuse:
            Tell("orvane-station: " + launch.problem + "\n" + orvane::station::kStationUsage,
                 true);
            return orvane::station::kStationRefused;
        case StationLaunch::Action::kRun: break;
    }
    std::wstring program = orvane::ThisProgramFile();
    const size_t slash = program.find_last_of(L"\\/");
    const std::wstring orvanectl =
        (slash == std::wstring::npos ? std::wstring() : program.substr(0, slash + 1)) +
        L"orvanectl.exe";
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    orvane::station::StationWindowWin32 window(instance, std::move(launch), orvanectl,
                                               controlMap);
    return window.Run(show);
}
