; The Windows installer and its uninstaller.
;
; makensis gets from the build: OUTFILE (the installer to write), STAGE (the
; folder holding the program's files), VERSION_DEFINES (the program's version
; resource as defines), FILE_LIST (one PACKAGE_FILE line per file of STAGE)
; and ICON.
;
; Installer switches: /S silent, /ALLUSERS for everyone on the computer
; (needs administrator rights; per user otherwise), /STARTUP to start the
; program with Windows, /D=FOLDER. Uninstaller switches: /S silent,
; /REMOVESETTINGS to remove the settings too (kept otherwise).

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include /CHARSET=UTF8 "${VERSION_DEFINES}"
!include FileFunc.nsh
!include LogicLib.nsh
!include MUI2.nsh
!include nsDialogs.nsh
!include Sections.nsh
!include WinMessages.nsh

; What the program itself defines: its window class, its settings key and
; the command of "E&xit" in its tray menu.
!define WINDOW_CLASS "Quorbinet"
!define SETTINGS_KEY "Software\Velmarine\Quorbinet 2.0"
!define SETTINGS_PARENT_KEY "Software\Velmarine"
!searchparse /file "${__FILEDIR__}/../resources/resource.h" "#define IDM_EXIT " IDM_EXIT

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT_NAME}"
!define UNINSTALLER "Uninstall.exe"
!define PROGRAM_PATH "$INSTDIR\${PROGRAM_FILE}"
; The shortcut that the General page of Options makes for the copy started
; without a mailbox name, and looks for: named after the program file, in the
; current user's Startup folder, without arguments.
!define STARTUP_SHORTCUT "$SMSTARTUP\${PROGRAM_NAME}.lnk"
!define SYNCHRONIZE 0x00100000
!define CLOSE_TIMEOUT_MS 10000

!define RUNNING_TEXT "${PRODUCT_NAME} is running. Click OK to close it and go on."
!define NOT_CLOSED_TEXT "${PRODUCT_NAME} did not close. Close it and try again."
!define INSTALL_NEEDS_ADMINISTRATOR_TEXT \
    "Installing ${PRODUCT_NAME} for all users needs administrator rights: run Setup as administrator."
!define UNINSTALL_NEEDS_ADMINISTRATOR_TEXT \
    "${PRODUCT_NAME} is installed for all users: run its uninstaller as administrator to remove it."
!define KEEP_SETTINGS_TEXT \
    "Keep your ${PRODUCT_NAME} settings (accounts, icons, notifications and schedule) for a later installation?"

Name "${PRODUCT_NAME}"
OutFile "${OUTFILE}"
BrandingText "${COMPANY_NAME}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${FILE_VERSION}"
VIAddVersionKey /LANG=1033 ProductName "${PRODUCT_NAME}"
VIAddVersionKey /LANG=1033 CompanyName "${COMPANY_NAME}"
VIAddVersionKey /LANG=1033 LegalCopyright "${LEGAL_COPYRIGHT}"
VIAddVersionKey /LANG=1033 FileDescription "${PRODUCT_NAME} Setup"
VIAddVersionKey /LANG=1033 FileVersion "${PRODUCT_VERSION}"
VIAddVersionKey /LANG=1033 ProductVersion "${PRODUCT_VERSION}"

; "all" or "current": whose Start menu and uninstall entry the installation uses.
Var InstallMode
; Whether /D= chose the folder, which a change of mode then leaves alone.
Var FolderGiven
Var ModePage.AllUsers
Var RemoveSettings

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_SMALLDESC
!define MUI_FINISHPAGE_RUN "${PROGRAM_PATH}"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT_NAME} now"

!insertmacro MUI_PAGE_WELCOME
Page custom ModePageShow ModePageLeave
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; Both halves: the uninstaller's functions carry the prefix "un.".
!macro SHARED_FUNCTIONS UN
    ; Shell folders and the uninstall entry's root (SHCTX) of the mode in
    ; $InstallMode.
    Function ${UN}UseInstallMode
        ${If} $InstallMode == "all"
            SetShellVarContext all
        ${Else}
            SetShellVarContext current
        ${EndIf}
    FunctionEnd

    Function ${UN}IsAdministrator
        UserInfo::GetAccountType
        Pop $0
        ${If} $0 == "Admin"
            Push 1
        ${Else}
            Push 0
        ${EndIf}
    FunctionEnd

    ; Ends every running copy, one per settings profile, as "E&xit" does, so
    ; that its files can be replaced and it saves its accounts before anything
    ; else touches the settings. Aborts when a copy does not end.
    Function ${UN}CloseRunningCopies
        FindWindow $0 "${WINDOW_CLASS}"
        ${If} $0 == 0
            Return
        ${EndIf}
        MessageBox MB_OKCANCEL|MB_ICONINFORMATION "${RUNNING_TEXT}" /SD IDOK IDOK close
        Abort
        close:
        ${Do}
            System::Call "user32::GetWindowThreadProcessId(p r0, *i .r1) i"
            System::Call "kernel32::OpenProcess(i ${SYNCHRONIZE}, i 0, i r1) p .r2"
            SendMessage $0 ${WM_COMMAND} ${IDM_EXIT} 0 /TIMEOUT=${CLOSE_TIMEOUT_MS}
            System::Call "kernel32::WaitForSingleObject(p r2, i ${CLOSE_TIMEOUT_MS}) i .r3"
            System::Call "kernel32::CloseHandle(p r2)"
            ${If} $3 <> 0
                Abort "${NOT_CLOSED_TEXT}"
            ${EndIf}
            FindWindow $0 "${WINDOW_CLASS}"
        ${LoopUntil} $0 == 0
    FunctionEnd
!macroend
!insertmacro SHARED_FUNCTIONS ""
!insertmacro SHARED_FUNCTIONS "un."

; The folder of an earlier installation in this mode, or the mode's default.
Function ChooseFolder
    ${If} $FolderGiven == 1
        Return
    ${EndIf}
    ReadRegStr $INSTDIR SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $INSTDIR != ""
        Return
    ${EndIf}
    ${If} $InstallMode == "all"
        StrCpy $INSTDIR "$PROGRAMFILES\${PRODUCT_NAME}"
    ${Else}
        GetKnownFolderPath $INSTDIR {5CD7AEE2-2219-4A67-B85D-6C9CE15660CB} ; FOLDERID_UserProgramFiles
        ${If} $INSTDIR == ""
            StrCpy $INSTDIR "$LOCALAPPDATA\Programs"
        ${EndIf}
        StrCpy $INSTDIR "$INSTDIR\${PRODUCT_NAME}"
    ${EndIf}
FunctionEnd

Function ModePageShow
    !insertmacro MUI_HEADER_TEXT "Choose Users" "Choose for whom ${PRODUCT_NAME} is installed."
    nsDialogs::Create 1018
    Pop $0
    ${NSD_CreateLabel} 0 0 100% 24u "Install ${PRODUCT_NAME} for:"
    Pop $0
    ${NSD_CreateRadioButton} 10u 30u -10u 12u "Only for me (no administrator rights needed)"
    Pop $1
    ${NSD_CreateRadioButton} 10u 46u -10u 12u "Anyone who uses this computer"
    Pop $ModePage.AllUsers
    ${If} $InstallMode == "all"
        ${NSD_Check} $ModePage.AllUsers
    ${Else}
        ${NSD_Check} $1
    ${EndIf}
    Call IsAdministrator
    Pop $0
    ${If} $0 == 0
        EnableWindow $ModePage.AllUsers 0
        ${NSD_CreateLabel} 22u 60u -22u 24u "To install for everyone, run Setup as administrator."
        Pop $0
    ${EndIf}
    nsDialogs::Show
FunctionEnd

Function ModePageLeave
    ${NSD_GetState} $ModePage.AllUsers $0
    ${If} $0 == ${BST_CHECKED}
        StrCpy $InstallMode "all"
    ${Else}
        StrCpy $InstallMode "current"
    ${EndIf}
    Call UseInstallMode
    Call ChooseFolder
FunctionEnd

; FILE_LIST names each file as "!insertmacro ${PACKAGE_FILE} NAME": it is
; included once to install the files and once to remove them.
!macro INSTALL_FILE NAME
    File "${STAGE}/${NAME}"
!macroend
!macro REMOVE_FILE NAME
    Delete "$INSTDIR\${NAME}"
!macroend

Section "${PRODUCT_NAME}" SecProgram
    SectionIn RO
    Call CloseRunningCopies
    SetOutPath "$INSTDIR"
    !define /redef PACKAGE_FILE INSTALL_FILE
    !include "${FILE_LIST}"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"
    CreateShortcut "$SMPROGRAMS\${PRODUCT_NAME}.lnk" "${PROGRAM_PATH}"

    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT_NAME}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${PRODUCT_VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${COMPANY_NAME}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "${PROGRAM_PATH},0"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "Start ${PRODUCT_NAME} with Windows" SecStartup
    SetShellVarContext current
    CreateShortcut "${STARTUP_SHORTCUT}" "${PROGRAM_PATH}" "" "" "" "" "" "${PROGRAM_NAME}"
    Call UseInstallMode
SectionEnd

; Unchecking the box on an upgrade takes the shortcut away, as the General
; page does.
Section "-Startup choice"
    ${IfNot} ${SectionIsSelected} ${SecStartup}
        SetShellVarContext current
        Delete "${STARTUP_SHORTCUT}"
        Call UseInstallMode
    ${EndIf}
SectionEnd

; Runs after the sections are known, since it selects one.
Function .onInit
    ${If} $INSTDIR != ""
        StrCpy $FolderGiven 1
    ${EndIf}
    ${GetParameters} $R0
    StrCpy $InstallMode "current"
    ClearErrors
    ${GetOptions} $R0 "/ALLUSERS" $R1
    ${IfNot} ${Errors}
        Call IsAdministrator
        Pop $0
        ${If} $0 == 0
            MessageBox MB_OK|MB_ICONSTOP "${INSTALL_NEEDS_ADMINISTRATOR_TEXT}" /SD IDOK
            SetErrorLevel 2
            Quit
        ${EndIf}
        StrCpy $InstallMode "all"
    ${EndIf}
    Call UseInstallMode
    Call ChooseFolder

    ; An upgrade keeps the choice: the box is checked when the shortcut exists.
    ClearErrors
    ${GetOptions} $R0 "/STARTUP" $R1
    ${IfNot} ${Errors}
    ${OrIf} ${FileExists} "${STARTUP_SHORTCUT}"
        !insertmacro SelectSection ${SecStartup}
    ${EndIf}
FunctionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "The program and its Start menu shortcut."
    !insertmacro MUI_DESCRIPTION_TEXT ${SecStartup} \
        "Puts ${PRODUCT_NAME} in your Startup folder, as its General options page does."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; The uninstaller belongs to the installation for everyone when the machine's
; uninstall entry names its folder.
Function un.onInit
    StrCpy $InstallMode "current"
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == $INSTDIR
        Call un.IsAdministrator
        Pop $0
        ${If} $0 == 0
            MessageBox MB_OK|MB_ICONSTOP "${UNINSTALL_NEEDS_ADMINISTRATOR_TEXT}" /SD IDOK
            SetErrorLevel 2
            Quit
        ${EndIf}
        StrCpy $InstallMode "all"
    ${EndIf}
    Call un.UseInstallMode
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/REMOVESETTINGS" $R1
    ${IfNot} ${Errors}
        StrCpy $RemoveSettings 1
    ${EndIf}
FunctionEnd

; The settings go first, after the running copies have saved theirs, and the
; folder last.
Section "Uninstall"
    Call un.CloseRunningCopies
    ${If} $RemoveSettings != 1
        MessageBox MB_YESNO|MB_ICONQUESTION "${KEEP_SETTINGS_TEXT}" /SD IDYES IDYES settings_done
        StrCpy $RemoveSettings 1
    ${EndIf}
    settings_done:
    ${If} $RemoveSettings == 1
        DeleteRegKey HKCU "${SETTINGS_KEY}"
        DeleteRegKey /ifempty HKCU "${SETTINGS_PARENT_KEY}"
    ${EndIf}

    ; The Startup shortcuts that start this copy of the program: the one made
    ; above, and those the General page makes for each settings profile.
    SetShellVarContext current
    Delete "${STARTUP_SHORTCUT}"
    Delete "$SMSTARTUP\${PROGRAM_NAME}-*.lnk"
    Call un.UseInstallMode
    Delete "$SMPROGRAMS\${PRODUCT_NAME}.lnk"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"

    !define /redef PACKAGE_FILE REMOVE_FILE
    !include "${FILE_LIST}"
    Delete "$INSTDIR\${UNINSTALLER}"
    RMDir "$INSTDIR"
SectionEnd
