// Resource and control identifiers of the program, with their numbers.
#pragma once

namespace orvane {

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDC_STATIC = -1;

inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDS_ABOUTBOX = 101;
inline constexpr int IDD_ORVANE_DIALOG = 102;
inline constexpr int IDR_MAINFRAME = 128;
inline constexpr int IDB_BANNER = 129;
inline constexpr int IDR_ACCELERATOR = 131;

inline constexpr int IDC_BTN_OPEN = 1000;
inline constexpr int IDC_COMBO_PORT = 1001;
inline constexpr int IDC_BTN_CLOSE_PORT = 1002;
inline constexpr int IDC_COMBO_BAUD = 1003;
inline constexpr int IDC_EDIT_FREQ = 1004;
inline constexpr int IDC_BTN_READ = 1005;
inline constexpr int IDC_BTN_WRITE = 1006;
inline constexpr int IDC_STATIC_STATUS = 1007;
inline constexpr int IDC_PROGRESS = 1008;

inline constexpr int ID_ACCEL_READ = 32771;
inline constexpr int ID_ACCEL_WRITE = 32772;

// System-menu commands (the low four bits are the platform's).
inline constexpr unsigned IDM_ABOUTBOX = 0x0010;
inline constexpr unsigned SC_MINIMIZE = 0xF020;
inline constexpr unsigned SC_CLOSE = 0xF060;

}  // namespace orvane
