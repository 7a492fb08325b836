/* The Windows window's controls as a screen reader reads them through Microsoft Active
 * Accessibility: for each visible control of the "Orvane V1.0" window, in z-order, one line
 * "role|name|description" (UTF-8). Exits 0 once printed, 1 when the window is not found.
 *
 *   read_msaa.exe --window TITLE
 * does the same for the window of that title (the station window: "Orvane station").
 *
 *   read_msaa.exe --tile-events SECONDS
 * listens the same way for name changes of the station window's tiles (control ids 1100 to
 * 1199), printing "listening", then "name|NAME" for each, as read back from the event's object.
 *
 *   read_msaa.exe --status-events SECONDS
 * listens as a screen reader does (an out-of-context WinEvent hook) for value and live-region
 * changes of the window's status line (control id 1007) for SECONDS, printing "listening" once
 * the hook is set and then, for each event, "value|live|role|value text" ("live" for a
 * live-region change) as read back from the event's object.
 * Test support for tests/wine/window_wine_smoke.sh. */
#define COBJMACROS
#include <windows.h>
#include <oleacc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* IAccessible's interface id, spelled out: the import library's IID_IAccessible is not it. */
static const IID kAccessible = {0x618736e0, 0x3c3d, 0x11cf,
                                {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

static void PrintUtf8(const wchar_t* text) {
    char out[512];
    const int n = WideCharToMultiByte(CP_UTF8, 0, text != NULL ? text : L"", -1, out,
                                      (int)sizeof out, NULL, NULL);
    fputs(n > 0 ? out : "", stdout);
}

static BOOL CALLBACK PrintControl(HWND child, LPARAM unused) {
    (void)unused;
    if (!IsWindowVisible(child)) return TRUE;
    IAccessible* object = NULL;
    const HRESULT found = AccessibleObjectFromWindow(child, (DWORD)OBJID_CLIENT,
                                                     &kAccessible, (void**)&object);
    if (FAILED(found)) {
        fprintf(stderr, "read_msaa: no accessible object for window %p (0x%08lx)\n",
                (void*)child, (unsigned long)found);
        return TRUE;
    }
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT role;
    VariantInit(&role);
    wchar_t roleText[64] = L"";
    if (SUCCEEDED(IAccessible_get_accRole(object, self, &role)) && role.vt == VT_I4) {
        GetRoleTextW((DWORD)role.lVal, roleText, 64);
    }
    BSTR name = NULL, description = NULL;
    IAccessible_get_accName(object, self, &name);
    IAccessible_get_accDescription(object, self, &description);
    PrintUtf8(roleText);
    fputs("|", stdout);
    PrintUtf8(name);
    fputs("|", stdout);
    PrintUtf8(description);
    fputs("\n", stdout);
    SysFreeString(name);
    SysFreeString(description);
    IAccessible_Release(object);
    return TRUE;
}

static void CALLBACK OnStatusEvent(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object,
                                   LONG child, DWORD thread, DWORD time) {
    (void)hook;
    (void)thread;
    (void)time;
    if (window == NULL || GetDlgCtrlID(window) != 1007) return;
    if (event != EVENT_OBJECT_VALUECHANGE && event != 0x8019 /* LIVEREGIONCHANGED */) return;
    IAccessible* accessible = NULL;
    VARIANT item;
    VariantInit(&item);
    if (FAILED(AccessibleObjectFromEvent(window, (DWORD)object, (DWORD)child, &accessible,
                                         &item))) {
        return;
    }
    VARIANT role;
    VariantInit(&role);
    wchar_t roleText[64] = L"";
    if (SUCCEEDED(IAccessible_get_accRole(accessible, item, &role)) && role.vt == VT_I4) {
        GetRoleTextW((DWORD)role.lVal, roleText, 64);
    }
    BSTR value = NULL;
    IAccessible_get_accValue(accessible, item, &value);
    fputs(event == EVENT_OBJECT_VALUECHANGE ? "value|" : "live|", stdout);
    PrintUtf8(roleText);
    fputs("|", stdout);
    PrintUtf8(value);
    fputs("\n", stdout);
    fflush(stdout);
    SysFreeString(value);
    IAccessible_Release(accessible);
}

static void CALLBACK OnTileEvent(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object,
                                 LONG child, DWORD thread, DWORD time) {
    (void)hook;
    (void)thread;
    (void)time;
    if (event != EVENT_OBJECT_NAMECHANGE || window == NULL) return;
    const int id = GetDlgCtrlID(window);
    if (id < 1100 || id > 1199) return;
    IAccessible* accessible = NULL;
    VARIANT item;
    VariantInit(&item);
    if (FAILED(AccessibleObjectFromEvent(window, (DWORD)object, (DWORD)child, &accessible,
                                         &item))) {
        return;
    }
    BSTR name = NULL;
    IAccessible_get_accName(accessible, item, &name);
    fputs("name|", stdout);
    PrintUtf8(name);
    fputs("\n", stdout);
    fflush(stdout);
    SysFreeString(name);
    IAccessible_Release(accessible);
}

static int Listen(DWORD first, DWORD last, WINEVENTPROC onEvent, int seconds) {
    HWINEVENTHOOK hook = SetWinEventHook(first, last, NULL, onEvent, 0, 0,
                                         WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
    if (hook == NULL) {
        fprintf(stderr, "read_msaa: SetWinEventHook failed (%lu)\n", GetLastError());
        return 1;
    }
    puts("listening");
    fflush(stdout);
    const DWORD end = GetTickCount() + (DWORD)seconds * 1000;
    for (DWORD now = GetTickCount(); (LONG)(end - now) > 0; now = GetTickCount()) {
        MsgWaitForMultipleObjects(0, NULL, FALSE, end - now, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    UnhookWinEvent(hook);
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 3 && strcmp(argv[1], "--status-events") == 0) {
        CoInitialize(NULL);
        const int status = Listen(EVENT_OBJECT_VALUECHANGE, 0x8019, OnStatusEvent, atoi(argv[2]));
        CoUninitialize();
        return status;
    }
    if (argc == 3 && strcmp(argv[1], "--tile-events") == 0) {
        CoInitialize(NULL);
        const int status = Listen(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, OnTileEvent,
                                  atoi(argv[2]));
        CoUninitialize();
        return status;
    }
    const char* title = argc == 3 && strcmp(argv[1], "--window") == 0 ? argv[2] : "Orvane V1.0";
    CoInitialize(NULL);
    HWND window = FindWindowA(NULL, title);
    if (window == NULL) {
        fprintf(stderr, "read_msaa: no %s window\n", title);
        return 1;
    }
    EnumChildWindows(window, PrintControl, 0);
    fflush(stdout);
    CoUninitialize();
    return 0;
}
