; The Windows installer of Orvane: one setup.exe for 64-bit and 32-bit Windows. It installs
; orvane.exe, orvane-station.exe and orvanectl.exe for the Windows it runs on (the 64-bit programs on 64-bit
; Windows, the 32-bit ones on 32-bit Windows), for the current user or for all users (it asks;
; /CurrentUser or /AllUsers on the command line, /S for a silent install), with a Start-menu
; entry, an Apps entry and an uninstaller that knows the mode it was installed in. It runs
; with the user's own rights and asks for an administrator only for an install for all users
; (it starts itself again, elevated); a silent install for all users without an
; administrator's rights exits with status 740 (elevation required).
; Install, reinstall and uninstall refuse while one of the three programs runs from the
; folder: interactively they ask to close it and retry, the installer before its first page;
; silently they exit with status 5 and change nothing.
;   makensis -DVERSION=<x.y.z> -DBIN64=<folder> -DBIN32=<folder> -DICON=<orvane.ico>
;            -DWIZARD=<wizard.bmp> -DSIZE64=<KiB> -DSIZE32=<KiB> -DOUT=<setup.exe>
;            [-DSIGNER=<command>] orvane.nsi
; Each folder holds orvane.exe, orvane-station.exe, orvanectl.exe, README.txt and LICENSE.txt; SIZE64 and SIZE32
; are what one width's folder takes on the disk.
Unicode true
Target x86-unicode  ; runs on 32-bit and 64-bit Windows alike
ManifestDPIAware true  ; sharp text on a scaled screen, not a stretched bitmap
!define APPNAME "Orvane"
!define PUBLISHER "the Orvane authors"
RequestExecutionLevel user  ; an administrator is asked for only for all users (Elevate)
!include MUI2.nsh
!include nsDialogs.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include x64.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APPNAME}"

; With a certificate, the uninstaller is signed as makensis writes it (scripts/lib/installer.sh).
!ifdef SIGNER
!uninstfinalize '${SIGNER} "%1"'
!endif

Name "${APPNAME} ${VERSION}"
OutFile "${OUT}"
BrandingText " "
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Start Orvane"
!define MUI_FINISHPAGE_RUN_FUNCTION StartAsUser
!define MUI_WELCOMEFINISHPAGE_BITMAP "${WIZARD}"
; The MIT licence asks nothing of the user: it is shown, not agreed to.
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "${APPNAME} is free software under the MIT licence above."

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${APPNAME}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) 2026 ${PUBLISHER} (MIT)"
VIAddVersionKey /LANG=1033 "FileDescription" "${APPNAME} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"

Var AllUsers      ; 1: install for all users
Var ModeGiven     ; 1: /AllUsers or /CurrentUser chose it
Var OnlyMeButton  ; the mode page's two choices
Var EveryoneButton

!insertmacro MUI_PAGE_LICENSE "${BIN64}\LICENSE.txt"
Page custom ModePage ModePageLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Stops (status 5) while orvane.exe or orvanectl.exe runs from $INSTDIR, after asking the user
; to close it when there is one. A running program's file cannot be opened for writing.
!macro CHECK_NOT_IN_USE FILE
    ${If} ${FileExists} "$INSTDIR\${FILE}"
        ClearErrors
        FileOpen $R2 "$INSTDIR\${FILE}" a
        ${If} ${Errors}
            StrCpy $R0 "${FILE}"
        ${Else}
            FileClose $R2
        ${EndIf}
    ${EndIf}
!macroend
!macro REFUSE_WHILE_RUNNING UN
Function ${UN}RefuseWhileRunning
    retry:
    StrCpy $R0 ""
    !insertmacro CHECK_NOT_IN_USE orvane.exe
    !insertmacro CHECK_NOT_IN_USE orvanectl.exe
    !insertmacro CHECK_NOT_IN_USE orvane-station.exe
    ${If} $R0 != ""
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
            "${APPNAME} is running ($R0 in $INSTDIR). Close it, then choose Retry." \
            /SD IDCANCEL IDRETRY retry
        SetErrorLevel 5
        Quit
    ${EndIf}
FunctionEnd
!macroend
!insertmacro REFUSE_WHILE_RUNNING ""
!insertmacro REFUSE_WHILE_RUNNING "un."

; "Start Orvane" on the finish page: the setup program may run elevated (an all-users install,
; or an administrator's own), and a program it started would be elevated too. The desktop's
; shell starts it instead, as the user who is logged on.
Function StartAsUser
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\orvane.exe"'
FunctionEnd

; $0: 1 when this process has an administrator's rights (elevated), 0 otherwise.
Function IsAdmin
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 == "Admin"
        StrCpy $0 1
    ${Else}
        StrCpy $0 0
    ${EndIf}
FunctionEnd

; The shell context and the default folder of the mode chosen.
Function SetMode
    ${If} $AllUsers == 1
        SetShellVarContext all
        ${If} ${RunningX64}
            StrCpy $INSTDIR "$PROGRAMFILES64\${APPNAME}"
        ${Else}
            StrCpy $INSTDIR "$PROGRAMFILES\${APPNAME}"
        ${EndIf}
    ${Else}
        SetShellVarContext current
        StrCpy $INSTDIR "$LOCALAPPDATA\Programs\${APPNAME}"
    ${EndIf}
FunctionEnd

; An install for all users without an administrator's rights: this setup starts again, asking
; Windows for an administrator, and this run ends. False (the error flag) when that could not
; be started (the user declined).
Function Elevate
    ${GetParameters} $R0
    ClearErrors
    ExecShell "runas" "$EXEPATH" "$R0 /AllUsers"
    ${IfNot} ${Errors}
        Quit
    ${EndIf}
FunctionEnd

; Before the first page: no copy of Orvane may run from either folder it may be installed in.
Function RefuseWhileRunningAnywhere
    StrCpy $R9 $INSTDIR
    StrCpy $INSTDIR "$LOCALAPPDATA\Programs\${APPNAME}"
    Call RefuseWhileRunning
    ${If} ${RunningX64}
        StrCpy $INSTDIR "$PROGRAMFILES64\${APPNAME}"
    ${Else}
        StrCpy $INSTDIR "$PROGRAMFILES\${APPNAME}"
    ${EndIf}
    Call RefuseWhileRunning
    StrCpy $INSTDIR $R9
FunctionEnd

Function ModePage
    ${If} $ModeGiven == 1
        Abort  ; the command line chose
    ${EndIf}
    !insertmacro MUI_HEADER_TEXT "Choose who will use ${APPNAME}" \
        "Install it for you alone, or for everyone who uses this PC."
    nsDialogs::Create 1018
    Pop $0
    ${NSD_CreateRadioButton} 0 10u 100% 12u "Only for me (no administrator needed)"
    Pop $OnlyMeButton
    ${NSD_CreateRadioButton} 0 30u 100% 12u "For everyone on this PC (asks for an administrator)"
    Pop $EveryoneButton
    ${If} $AllUsers == 1
        ${NSD_Check} $EveryoneButton
    ${Else}
        ${NSD_Check} $OnlyMeButton
    ${EndIf}
    nsDialogs::Show
FunctionEnd

Function ModePageLeave
    ${NSD_GetState} $EveryoneButton $0
    ${If} $0 == ${BST_CHECKED}
        StrCpy $AllUsers 1
        Call IsAdmin
        ${If} $0 != 1
            Call Elevate
            MessageBox MB_OK|MB_ICONEXCLAMATION \
                "An install for everyone needs an administrator, and none was given."
            Abort  ; stay on the page
        ${EndIf}
    ${Else}
        StrCpy $AllUsers 0
    ${EndIf}
    Call SetMode
FunctionEnd

Section "${APPNAME}" SecMain
    Call RefuseWhileRunning  ; before anything is changed
    ; The folder that holds $INSTDIR (%LOCALAPPDATA%\Programs for one user) is created when it
    ; is missing; the uninstaller removes it only then, and only when it is empty.
    ${GetParent} "$INSTDIR" $R1
    StrCpy $R3 ""
    ${IfNot} ${FileExists} "$R1\*.*"
        StrCpy $R3 $R1
    ${EndIf}
    SetOutPath "$INSTDIR"
    ${If} ${RunningX64}
        File "${BIN64}\orvane.exe"
        File "${BIN64}\orvanectl.exe"
        File "${BIN64}\orvane-station.exe"
    ${Else}
        File "${BIN32}\orvane.exe"
        File "${BIN32}\orvanectl.exe"
        File "${BIN32}\orvane-station.exe"
    ${EndIf}
    File "${BIN64}\README.txt"
    File "${BIN64}\LICENSE.txt"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateDirectory "$SMPROGRAMS\${APPNAME}"
    CreateShortcut "$SMPROGRAMS\${APPNAME}\${APPNAME}.lnk" "$INSTDIR\orvane.exe"
    ; The uninstaller runs where it is (_?=), so that no copy of it is left in %TEMP%.
    CreateShortcut "$SMPROGRAMS\${APPNAME}\Uninstall ${APPNAME}.lnk" "$INSTDIR\uninstall.exe" \
        "_?=$INSTDIR"
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${APPNAME}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\orvane.exe,0"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" _?=$INSTDIR'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" \
        '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
    ${If} $R3 != ""  ; (a reinstall keeps what the first install noted)
        WriteRegStr SHCTX "${UNINSTALL_KEY}" "CreatedParentFolder" "$R3"
    ${EndIf}
SectionEnd

Function .onInit
    ${If} ${RunningX64}
        SetRegView 64
    ${EndIf}
    ; What one width takes on the disk, not both widths the setup carries.
    ${If} ${RunningX64}
        SectionSetSize ${SecMain} ${SIZE64}
    ${Else}
        SectionSetSize ${SecMain} ${SIZE32}
    ${EndIf}
    StrCpy $AllUsers 0
    StrCpy $ModeGiven 0
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/AllUsers" $R1
    ${IfNot} ${Errors}
        StrCpy $AllUsers 1
        StrCpy $ModeGiven 1
    ${EndIf}
    ClearErrors
    ${GetOptions} $R0 "/CurrentUser" $R1
    ${IfNot} ${Errors}
        StrCpy $AllUsers 0
        StrCpy $ModeGiven 1
    ${EndIf}
    ${If} $AllUsers == 1
        Call IsAdmin
        ${If} $0 != 1
            ${If} ${Silent}
                SetErrorLevel 740  ; ERROR_ELEVATION_REQUIRED
                Quit
            ${EndIf}
            Call Elevate
            SetErrorLevel 740
            Quit
        ${EndIf}
    ${EndIf}
    Call SetMode
    Call RefuseWhileRunningAnywhere
FunctionEnd

; The uninstaller takes the mode of the install it belongs to: all users when the machine's
; Apps entry names its folder (which needs an administrator), the current user otherwise.
Function un.onInit
    ${If} ${RunningX64}
        SetRegView 64
    ${EndIf}
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == $INSTDIR
        UserInfo::GetAccountType
        Pop $1
        ${If} $1 != "Admin"
            MessageBox MB_OK|MB_ICONSTOP \
                "${APPNAME} was installed for all users: removing it needs an administrator." \
                /SD IDOK
            SetErrorLevel 740
            Quit
        ${EndIf}
        SetShellVarContext all
    ${Else}
        SetShellVarContext current
    ${EndIf}
    Call un.RefuseWhileRunning  ; before anything is removed
FunctionEnd

Section "Uninstall"
    ReadRegStr $R3 SHCTX "${UNINSTALL_KEY}" "CreatedParentFolder"
    StrCpy $R4 ""
    ${If} $R3 != ""
        StrCpy $R4 ' & rd "$R3"'
    ${EndIf}
    Delete "$INSTDIR\orvane.exe"
    Delete "$INSTDIR\orvanectl.exe"
    Delete "$INSTDIR\orvane-station.exe"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${APPNAME}\${APPNAME}.lnk"
    Delete "$SMPROGRAMS\${APPNAME}\Uninstall ${APPNAME}.lnk"
    RMDir "$SMPROGRAMS\${APPNAME}"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
    ; A running program cannot delete its own file: a hidden command does it once this one
    ; has ended, and removes the folder (or, when Windows ran a copy from %TEMP%, that copy),
    ; and the folder above it when the install created it and it is left empty (rd removes
    ; only an empty folder). It works from the system folder,
    ; which users cannot write, so that the folder is not its own working folder, and names
    ; the one program it runs by its full path: cmd looks in the working folder first, and a
    ; ping.bat planted there (in %TEMP%, say) would run, elevated for an all-users uninstall.
    SetOutPath "$SYSDIR"
    ExecShell "" "$SYSDIR\cmd.exe" \
        '/c $SYSDIR\PING.EXE -n 3 127.0.0.1 >nul & del /f /q "$EXEPATH" & rd "$EXEDIR" & rd "$INSTDIR"$R4' \
        SW_HIDE
SectionEnd
