/* What the Windows window's text looks like where it runs: orvane.exe's main dialog, made
 * from orvane.exe's own resources, with the fonts this Windows has.
 *   - "MS Shell Dlg" (the dialog's font) is Tahoma, as on Windows;
 *   - Korean text (the about box, the system-menu entry) is drawn with real glyphs, not the
 *     boxes of a missing character: some font takes it over;
 *   - no label, group box or button is too narrow for its text (a clipped "compor").
 * Prints what it found; exits 0 when all hold, 1 otherwise. Run from orvane.exe's folder. */
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>
#include <string.h>

static int failures = 0;

static void Fail(const char* what) {
    printf("font_check: FAIL %s\n", what);
    ++failures;
}

/* The number of dark pixels when `text` is drawn alone with `font` in a 64 x 64 bitmap. */
static int InkOf(HDC screen, HFONT font, const wchar_t* text, BYTE* out, int outSize) {
    BITMAPINFO info = {0};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 64;
    info.bmiHeader.biHeight = -64;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = NULL;
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont = SelectObject(dc, font);
    RECT all = {0, 0, 64, 64};
    FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 4, 4, text, (int)wcslen(text));
    GdiFlush();
    int ink = 0;
    const DWORD* pixels = (const DWORD*)bits;
    for (int i = 0; i < 64 * 64; ++i) {
        const int dark = (pixels[i] & 0xFF) < 128;
        ink += dark;
        if (out != NULL && i < outSize) out[i] = (BYTE)dark;
    }
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return ink;
}

static INT_PTR CALLBACK Quiet(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)dialog; (void)message; (void)wParam; (void)lParam;
    return FALSE;
}

/* Every child whose text must fit: statics, group boxes and buttons, measured with the
 * dialog's font against the child's client width (less the room the control keeps). */
static BOOL CALLBACK CheckChild(HWND child, LPARAM param) {
    HFONT font = (HFONT)param;
    char className[32] = "";
    GetClassNameA(child, className, sizeof className);
    wchar_t text[128] = L"";
    GetWindowTextW(child, text, 128);
    if (text[0] == 0 || !IsWindowVisible(child)) return TRUE;
    int margin;
    if (_stricmp(className, "Static") == 0) {
        margin = 0;
    } else if (_stricmp(className, "Button") == 0) {
        const LONG style = GetWindowLongA(child, GWL_STYLE) & 0x0F;
        margin = style == BS_GROUPBOX ? 16 : 6;  /* a group box's title sits inside its frame */
    } else {
        return TRUE;
    }
    RECT client;
    GetClientRect(child, &client);
    HDC dc = GetDC(child);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE extent;
    GetTextExtentPoint32W(dc, text, (int)wcslen(text), &extent);
    SelectObject(dc, old);
    ReleaseDC(child, dc);
    char line[256];
    snprintf(line, sizeof line, "\"%ls\" (%s) needs %ld px, has %ld", text, className,
             (long)extent.cx + margin, (long)(client.right - client.left));
    if (extent.cx + margin > client.right - client.left) {
        Fail(line);
    } else {
        printf("font_check: ok %s\n", line);
    }
    return TRUE;
}

int main(void) {
    char folder[MAX_PATH];
    GetModuleFileNameA(NULL, folder, MAX_PATH);
    char* slash = strrchr(folder, '\\');
    if (slash != NULL) slash[1] = 0;
    char program[MAX_PATH];
    snprintf(program, sizeof program, "%sorvane.exe", folder);
    HMODULE orvane = LoadLibraryExA(program, NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (orvane == NULL) {
        printf("font_check: cannot load %s\n", program);
        return 1;
    }
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    HWND dialog = CreateDialogParamA(orvane, MAKEINTRESOURCEA(102), NULL, Quiet, 0);
    if (dialog == NULL) {
        printf("font_check: cannot make the main dialog (%lu)\n", GetLastError());
        return 1;
    }
    HFONT font = (HFONT)SendMessageA(dialog, WM_GETFONT, 0, 0);
    HDC screen = GetDC(NULL);
    HGDIOBJ old = SelectObject(screen, font);
    /* The family of the font file that was chosen (GetTextFace gives back the name asked for,
     * "MS Shell Dlg", whatever stands behind it). */
    static char metricsBuffer[4096];
    OUTLINETEXTMETRICA* metrics = (OUTLINETEXTMETRICA*)metricsBuffer;
    const char* family = "(not an outline font)";
    if (GetOutlineTextMetricsA(screen, sizeof metricsBuffer, metrics) != 0) {
        family = metricsBuffer + (size_t)metrics->otmpFamilyName;
    }
    SelectObject(screen, old);
    printf("font_check: the dialog's font is %s\n", family);
    if (strcmp(family, "Tahoma") != 0) Fail("the dialog's font is not Tahoma");

    /* A Korean syllable against a private-use character that no font has: the same picture
     * means the syllable came out as the missing-character box. */
    static BYTE hangul[64 * 64], missing[64 * 64];
    const int hangulInk = InkOf(screen, font, L"\xC815", hangul, sizeof hangul);
    InkOf(screen, font, L"\xE000", missing, sizeof missing);
    printf("font_check: a Hangul syllable has %d dark pixels\n", hangulInk);
    if (hangulInk == 0 || memcmp(hangul, missing, sizeof hangul) == 0) {
        Fail("Korean text is drawn as missing-character boxes");
    }
    ReleaseDC(NULL, screen);

    EnumChildWindows(dialog, CheckChild, (LPARAM)font);
    DestroyWindow(dialog);
    printf("font_check: %s\n", failures == 0 ? "passed" : "failed");
    return failures == 0 ? 0 : 1;
}
