/* Another program's messages to orvane.exe: every WM_USER message from +1 to +8 and WM_APP
 * messages from +0 to +16, sent and posted with arbitrary parameters (null, small numbers,
 * pointers into nowhere). A well-behaved window ignores what is not its own and stays alive.
 * Exits 0 once every message was delivered, 1 when the window was not found, 2 when it stopped
 * answering. Test support for tests/wine/window_wine_smoke.sh. */
#include <windows.h>
#include <stdio.h>

int main(void) {
    HWND window = FindWindowA(NULL, "Orvane V1.0");
    if (window == NULL) {
        fprintf(stderr, "send_messages: no window \"Orvane V1.0\"\n");
        return 1;
    }
    static const LPARAM params[] = {0, 1, 2, 0x401, (LPARAM)0xDEADBEEF, (LPARAM)-1,
                                    (LPARAM)0x10};
    for (UINT message = WM_USER + 1; message <= WM_USER + 8; ++message) {
        for (size_t i = 0; i < sizeof params / sizeof params[0]; ++i) {
            DWORD_PTR result = 0;
            if (!SendMessageTimeoutA(window, message, (WPARAM)params[i], params[i],
                                     SMTO_ABORTIFHUNG, 5000, &result)) {
                fprintf(stderr, "send_messages: WM_USER+%u got no answer\n", message - WM_USER);
                return 2;
            }
            PostMessageA(window, message, (WPARAM)params[i], params[i]);
        }
    }
    for (UINT message = WM_APP; message <= WM_APP + 16; ++message) {
        for (size_t i = 0; i < sizeof params / sizeof params[0]; ++i) {
            DWORD_PTR result = 0;
            if (!SendMessageTimeoutA(window, message, (WPARAM)params[i], params[i],
                                     SMTO_ABORTIFHUNG, 5000, &result)) {
                fprintf(stderr, "send_messages: WM_APP+%u got no answer\n", message - WM_APP);
                return 2;
            }
            PostMessageA(window, message, (WPARAM)params[i], params[i]);
        }
    }
    /* The posted ones have been taken once a sent message comes back. */
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result)) return 2;
    return IsWindow(window) ? 0 : 2;
}
