/* Resource and control identifiers of the program, with their numbers. Plain macros, so that
 * the C++ code and the Windows resource script (res/orvane.rc) share this one list. <windows.h>
 * defines IDOK, IDCANCEL, SC_MINIMIZE and SC_CLOSE with the same values, and the resource
 * compiler IDC_STATIC; where those came first, they serve. */
#ifndef ORVANE_RES_RESOURCE_IDS_H
#define ORVANE_RES_RESOURCE_IDS_H

#ifndef IDOK
#define IDOK 1
#endif
#ifndef IDCANCEL
#define IDCANCEL 2
#endif
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_ORVANE_DIALOG 102
#define IDR_MAINFRAME 128
#define IDB_BANNER 129
#define IDR_ACCELERATOR 131

#define IDC_BTN_OPEN 1000
#define IDC_COMBO_PORT 1001
#define IDC_BTN_CLOSE_PORT 1002
#define IDC_COMBO_BAUD 1003
#define IDC_EDIT_FREQ 1004
#define IDC_BTN_READ 1005
#define IDC_BTN_WRITE 1006
#define IDC_STATIC_STATUS 1007
#define IDC_PROGRESS 1008

#define ID_ACCEL_READ 32771
#define ID_ACCEL_WRITE 32772

/* System-menu commands (the low four bits are the platform's). */
#define IDM_ABOUTBOX 0x0010u
#ifndef SC_MINIMIZE
#define SC_MINIMIZE 0xF020u
#endif
#ifndef SC_CLOSE
#define SC_CLOSE 0xF060u
#endif

#endif
