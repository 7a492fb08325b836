/*
 * Serves the dialogs, shortcuts and strings as constant tables. The table functions build their
 * data on the first call and hand out references to the same object later, and the texts are views
 * of literals, so callers may keep both. Picture registration is a separate step that has to come
 * before any picture is loaded.
 */
#include "res/resources.h"

#include <QtCore/qglobal.h>
#include <Qt>
#include <string>

// The compiled-in pictures live in a static library, so their registration is called by hand.
static void RegisterOrvaneQrc() { Q_INIT_RESOURCE(orvane); }

namespace orvane {

void RegisterResourceData() {
    // The comma expression runs the registration while the static is initialised, which happens
    // once even when the function is called again.
    static const bool registered = (RegisterOrvaneQrc(), true);
    (void)registered;
}

const DialogTemplate& MainDialogTemplate() {
    using K = ControlKind;
    // A row gives id, kind, text, x, y, width, height, then visible and tabStop; rows that omit
    // the last two are visible and skipped by Tab. OPEN and the port's CLOSE share the rectangle
    // 139, 63, 50, 14, and both start visible. IDOK is the one hidden control.
    static const DialogTemplate dialog{
        IDD_ORVANE_DIALOG,
        "Orvane V1.0",
        202,
        172,
        9,
        {
            {IDOK, K::kDefPushButton, "확인", 79, 19, 50, 14, false, true},
            {IDCANCEL, K::kPushButton, "CLOSE", 130, 151, 50, 14, true, true},
            {IDC_BTN_OPEN, K::kPushButton, "OPEN", 139, 63, 50, 14, true, true},
            {IDC_COMBO_PORT, K::kComboList, "", 44, 63, 48, 69, true, true},
            {IDC_STATIC, K::kGroupBox, "  Connection  ", 6, 49, 190, 35},
            {IDC_STATIC, K::kStaticLeft, "comport", 14, 65, 27, 8},
            {IDC_BTN_CLOSE_PORT, K::kPushButton, "CLOSE", 139, 63, 50, 14, true, true},
            {IDC_STATIC, K::kGroupBox, "  Setting  ", 7, 100, 189, 34},
            {IDC_COMBO_BAUD, K::kComboList, "", 48, 114, 44, 69, true, true},
            {IDC_STATIC, K::kStaticCenter, "baud-rate", 13, 116, 33, 8},
            {IDC_STATIC, K::kStaticCenter, "Frequency", 101, 116, 38, 8},
            {IDC_EDIT_FREQ, K::kEdit, "", 140, 113, 46, 14, true, true},
            {IDC_BTN_READ, K::kPushButton, "READ [F1]", 22, 151, 50, 14, true, true},
            {IDC_BTN_WRITE, K::kPushButton, "WRITE [F2]", 76, 151, 50, 14, true, true},
            {IDC_STATIC_STATUS, K::kStaticRight, "", 9, 91, 185, 8},
            {IDC_PROGRESS, K::kProgress, "", 8, 136, 187, 6},
        }};
    return dialog;
}

const DialogTemplate& AboutDialogTemplate() {
    using K = ControlKind;
    // IDOK is visible here, unlike in the main dialog, and is the only tab stop.
    static const DialogTemplate dialog{
        IDD_ABOUTBOX,
        "Orvane 정보",
        170,
        62,
        9,
        {
            {IDC_STATIC, K::kStaticIcon, "", 14, 14, 21, 20},
            {IDC_STATIC, K::kStaticLeft, "Orvane, 버전 1.0", 42, 14, 114, 8},
            {IDC_STATIC, K::kStaticLeft, "Copyright (C) 2026 Orvane", 42, 26, 114, 8},
            {IDOK, K::kDefPushButton, "확인", 113, 41, 50, 14, true, true},
        }};
    return dialog;
}

const std::vector<Accelerator>& AcceleratorTable() {
    // The commands differ from the buttons' ids: F1 sends 32771, while the READ button is 1005.
    static const std::vector<Accelerator> table = {{Qt::Key_F1, ID_ACCEL_READ},
                                                   {Qt::Key_F2, ID_ACCEL_WRITE}};
    return table;
}

std::string_view LoadResourceString(int id) {
    if (id == IDS_ABOUTBOX) {
        return "Orvane 정보(&A)...";
    }
    // This empty view has a null data(), so test empty() before passing it on as a C string.
    return {};
}

}  // namespace orvane
