/* Another program's messages to orvane.exe: every WM_USER message from +1 to +8 and WM_APP
 * messages from +0 to +16, sent and posted with arbitrary parameters (null, small numbers,
 * pointers into nowhere). A well-behaved window ignores what is not its own and stays alive.
 * Exits 0 once every message was delivered, 1 when the window was not found, 2 when it stopped
 * answering. Test support for tests/wine/window_wine_smoke.sh. */
#include <windows.h>
#include <stdio.h>

static const LPARAM kParams[] = {0, 1, 2, 0x401, (LPARAM)0xDEADBEEF, (LPARAM)-1, (LPARAM)0x10};

/* Sends, then posts, each message from `first` to `last` with each of the parameters. 0 when
 * every send was answered. */
static int Deliver(HWND window, UINT first, UINT last, const char* base, UINT baseValue) {
    for (UINT message = first; message <= last; ++message) {
        for (size_t i = 0; i < sizeof kParams / sizeof kParams[0]; ++i) {
            DWORD_PTR result = 0;
            if (!SendMessageTimeoutA(window, message, (WPARAM)kParams[i], kParams[i],
                                     SMTO_ABORTIFHUNG, 5000, &result)) {
                fprintf(stderr, "send_messages: %s+%u got no answer\n", base, message - baseValue);
                return 2;
            }
            PostMessageA(window, message, (WPARAM)kParams[i], kParams[i]);
        }
    }
    return 0;
}

int main(void) {
    HWND window = FindWindowA(NULL, "Orvane V1.0");
    if (window == NULL) {
        fprintf(stderr, "send_messages: no window \"Orvane V1.0\"\n");
        return 1;
    }
    if (Deliver(window, WM_USER + 1, WM_USER + 8, "WM_USER", WM_USER) != 0) return 2;
    if (Deliver(window, WM_APP, WM_APP + 16, "WM_APP", WM_APP) != 0) return 2;
    /* A window that answers a sent message still lives (its posted ones may still wait). */
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result)) return 2;
    return IsWindow(window) ? 0 : 2;
}
