// orvane.exe: the window. `orvane.exe --control-map FILE` also writes where each control is on
// the screen once the window shows (for tools that click it from outside).
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "app/win32/win32_dialog_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    std::string controlMap;
    const std::string arguments = commandLine != nullptr ? commandLine : "";
    const std::string option = "--control-map ";
    if (arguments.rfind(option, 0) == 0) {
        controlMap = arguments.substr(option.size());
        if (controlMap.size() >= 2 && controlMap.front() == '"' && controlMap.back() == '"') {
            controlMap = controlMap.substr(1, controlMap.size() - 2);
        }
    }
    orvane::Win32DialogWindow window(instance);
    if (!window.Run(controlMap)) {
        const DWORD error = GetLastError();
        const std::string text = "The window could not be created (error " +
                                 std::to_string(error) + ").";
        MessageBoxA(nullptr, text.c_str(), "orvane", MB_OK | MB_ICONERROR);
        return 1;
    }
    return 0;
}
