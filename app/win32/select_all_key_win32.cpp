#include "app/win32/select_all_key_win32.h"

namespace orvane {
namespace {

// The edit's own procedure, and the mark that finds it (the classic way of replacing a
// control's procedure: SetWindowSubclass needs common controls version 6).
constexpr const wchar_t* kPreviousProperty = L"OrvaneSelectAllPrevious";

LRESULT CALLBACK SelectAllProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto previous = reinterpret_cast<WNDPROC>(GetPropW(edit, kPreviousProperty));
    if (previous == nullptr) return DefWindowProcW(edit, message, wParam, lParam);
    if (message == WM_CHAR && IsSelectAllChar(wParam)) {
        SendMessageW(edit, EM_SETSEL, 0, -1);
        return 0;
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        RemovePropW(edit, kPreviousProperty);
    }
    return CallWindowProcW(previous, edit, message, wParam, lParam);
}

}  // namespace

void GiveSelectAllKey(HWND edit) {
    if (edit == nullptr || GetPropW(edit, kPreviousProperty) != nullptr) return;
    const LONG_PTR previous = GetWindowLongPtrW(edit, GWLP_WNDPROC);
    if (previous == 0 || !SetPropW(edit, kPreviousProperty, reinterpret_cast<HANDLE>(previous))) {
        return;
    }
    SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SelectAllProc));
}

}  // namespace orvane
