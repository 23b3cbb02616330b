; The installer. Its first page asks whom Wexmoor is for: for the current user only (the default,
; without administrator rights) into the user's own program folder, or for all users into Program
; Files, which asks for administrator rights. Where the program cannot write beside itself, each
; user's settings live in that user's %APPDATA%\Wexmoor.
; 64-bit, as the program is; it runs under wine64 too.
;
;   setup.exe [/S] [/AllUsers | /CurrentUser] [/D=FOLDER]
;
; A mode given on the command line skips the first page. Exit codes: 0 installed, 1 cancelled,
; 2 not installed because Wexmoor runs (in silent mode it is not waited for), 740 for all users
; in silent mode without administrator rights.
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true
BrandingText " "
!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "nsDialogs.nsh"
!include "WinMessages.nsh"

!ifndef VERSION
  !error "makensis -DVERSION=... -DPROGRAM=... -DREADME=... -DOUTFILE=... [-DICON=...]"
!endif
!ifndef ICON
  !define ICON "${__FILEDIR__}/../wexmoor.ico"
!endif

!define PUBLISHER "開発チーム"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Wexmoor"
!define EXIT_WEXMOOR_RUNS 2
!define EXIT_NEEDS_ADMINISTRATOR 740
!define SYNCHRONIZE 0x00100000
!define GENERIC_WRITE 0x40000000
!define OPEN_EXISTING 3
!define ERROR_ACCESS_DENIED 5
!define ERROR_SHARING_VIOLATION 32

Name "Wexmoor"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Wexmoor"
SetCompressor /SOLID lzma
; A file that cannot be written (held by another program) may be retried, never skipped: a
; skipped program file would leave the old program under the new version's entry.
AllowSkipFiles off
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1041 "ProductName" "Wexmoor"
VIAddVersionKey /LANG=1041 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1041 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "FileDescription" "Wexmoor"
VIAddVersionKey /LANG=1041 "LegalCopyright" "(C) ${PUBLISHER}"

Var AllUsers
Var ModeGiven
Var FolderGiven
Var ForMe
Var ForAll

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

Page custom ModePage ModePageLeave
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE CloseWexmoorOrStay
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartWexmoor
!insertmacro MUI_PAGE_FINISH
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE un.CloseWexmoorOrStay
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Japanese"

LangString MODE_TITLE ${LANG_JAPANESE} "ユーザーの選択"
LangString MODE_SUBTITLE ${LANG_JAPANESE} "どのユーザーのために $(^NameDA) をインストールするか選択してください。"
LangString MODE_TEXT ${LANG_JAPANESE} "$(^NameDA) を自分自身のためだけにインストールするのか、このコンピューターのすべてのユーザーにインストールするのか選択してください。$(^ClickNext)"
LangString MODE_FOR_ME ${LANG_JAPANESE} "自分にのみインストール(&M)"
LangString MODE_FOR_ALL ${LANG_JAPANESE} "このコンピューターを使用する全員にインストール(&A)"
LangString MODE_NOTE ${LANG_JAPANESE} "すべてのユーザーへのインストールには管理者の権限が必要です。その場合、設定は各ユーザーの %APPDATA%\Wexmoor に保存されます。"
LangString NO_ADMINISTRATOR ${LANG_JAPANESE} "管理者の権限が得られなかったため、すべてのユーザーへはインストールできません。"
LangString WEXMOOR_RUNS ${LANG_JAPANESE} "Wexmoor が実行中です。Wexmoor を終了してから「再試行」を押してください。"
LangString CANNOT_REMOVE ${LANG_JAPANESE} "次のファイルを削除できません。使用中のプログラムを終了してから「再試行」を押してください。"

!macro WEXMOOR_FUNCTIONS un
  ; Whether Wexmoor runs, in any session: 1 or 0 in $0. The program holds a mutex of this name
  ; for its life, in the global namespace, else in its session's. A program file in this folder
  ; that is in use counts too (a version older than the mutex may run it).
  Function ${un}WexmoorRuns
    Push $1
    Push $2
    StrCpy $0 0
    System::Call 'kernel32::OpenMutexW(i ${SYNCHRONIZE}, i 0, w "Global\Wexmoor.Running") p.r1 ?e'
    Pop $2
    ${If} $1 != 0
      System::Call 'kernel32::CloseHandle(p r1)'
      StrCpy $0 1
    ${ElseIf} $2 = ${ERROR_ACCESS_DENIED}
      ; There, though another user's program holds it closed to us.
      StrCpy $0 1
    ${Else}
      System::Call 'kernel32::OpenMutexW(i ${SYNCHRONIZE}, i 0, w "Local\Wexmoor.Running") p.r1'
      ${If} $1 != 0
        System::Call 'kernel32::CloseHandle(p r1)'
        StrCpy $0 1
      ${EndIf}
    ${EndIf}
    ${If} $0 = 0
      ; Opened for writing, with every sharing allowed: only a running image refuses.
      System::Call 'kernel32::CreateFileW(w "$INSTDIR\wexmoor.exe", i ${GENERIC_WRITE}, i 7, p 0, i ${OPEN_EXISTING}, i 0, p 0) p.r1 ?e'
      Pop $2
      ${If} $1 = -1
        ${If} $2 = ${ERROR_SHARING_VIOLATION}
          StrCpy $0 1
        ${EndIf}
      ${Else}
        System::Call 'kernel32::CloseHandle(p r1)'
      ${EndIf}
    ${EndIf}
    Pop $2
    Pop $1
  FunctionEnd

  ; Asks, while Wexmoor runs, for it to be closed: $0 is 0 once it has, 1 when the user gives up.
  ; In silent mode nobody is asked and nothing is waited for.
  Function ${un}AskToCloseWexmoor
  retry:
    Call ${un}WexmoorRuns
    ${If} $0 = 1
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(WEXMOOR_RUNS)" /SD IDCANCEL IDRETRY retry
    ${EndIf}
  FunctionEnd

  ; A page's leave: while Wexmoor runs the page stays.
  Function ${un}CloseWexmoorOrStay
    Call ${un}AskToCloseWexmoor
    ${If} $0 = 1
      Abort
    ${EndIf}
  FunctionEnd

  ; $0 is 1 when this process has administrator rights.
  Function ${un}IsAdministrator
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 == "Admin"
      StrCpy $0 1
    ${Else}
      StrCpy $0 0
    ${EndIf}
    !ifdef NOT_ADMINISTRATOR_WHILE
      ; For tests, as under wine every process is an administrator: none while this file is there.
      ${If} ${FileExists} "${NOT_ADMINISTRATOR_WHILE}"
        StrCpy $0 0
      ${EndIf}
    !endif
  FunctionEnd

  ; Starts this program again as the administrator, with the parameters on the stack. The error
  ; flag is set when that is refused. It starts in the temporary folder: a process whose working
  ; folder is the one installed would keep that folder from being removed.
  Function ${un}StartAsAdministrator
    Exch $0
    !ifdef NOT_ADMINISTRATOR_WHILE
      Delete "${NOT_ADMINISTRATOR_WHILE}"
    !endif
    SetOutPath "$TEMP"
    ClearErrors
    ExecShell "runas" "$EXEPATH" $0
    Pop $0
  FunctionEnd
!macroend
!insertmacro WEXMOOR_FUNCTIONS ""
!insertmacro WEXMOOR_FUNCTIONS "un."

; The mode's shell folders and registry root, and its folder: the one of an earlier install in
; this mode, else the mode's default, unless /D gave one.
Function SetMode
  ${If} $AllUsers = 1
    SetShellVarContext all
    StrCpy $0 "$PROGRAMFILES64\Wexmoor"
  ${Else}
    SetShellVarContext current
    StrCpy $0 "$LOCALAPPDATA\Programs\Wexmoor"
  ${EndIf}
  ReadRegStr $1 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $1 != ""
    StrCpy $0 $1
  ${EndIf}
  ${If} $FolderGiven != 1
    StrCpy $INSTDIR $0
  ${EndIf}
FunctionEnd

Function .onInit
  StrCpy $AllUsers 0
  StrCpy $ModeGiven 0
  StrCpy $FolderGiven 0
  ${If} $INSTDIR != "$LOCALAPPDATA\Programs\Wexmoor"
    StrCpy $FolderGiven 1
  ${EndIf}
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
  ${If} $AllUsers = 1
    Call IsAdministrator
    ${If} $0 = 0
      ${If} ${Silent}
        SetErrorLevel ${EXIT_NEEDS_ADMINISTRATOR}
        Quit
      ${EndIf}
      ; The first page asks for the rights.
      StrCpy $ModeGiven 0
    ${EndIf}
  ${EndIf}
  Call SetMode
FunctionEnd

Function ModePage
  ${If} $ModeGiven = 1
    Abort
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "$(MODE_TITLE)" "$(MODE_SUBTITLE)"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 30u "$(MODE_TEXT)"
  Pop $0
  ${NSD_CreateRadioButton} 10u 36u -10u 12u "$(MODE_FOR_ME)"
  Pop $ForMe
  ${NSD_CreateRadioButton} 10u 52u -10u 12u "$(MODE_FOR_ALL)"
  Pop $ForAll
  ${NSD_CreateLabel} 0 76u 100% 30u "$(MODE_NOTE)"
  Pop $0
  ${If} $AllUsers = 1
    ${NSD_Check} $ForAll
  ${Else}
    ${NSD_Check} $ForMe
  ${EndIf}
  ${NSD_OnClick} $ForMe ModeClicked
  ${NSD_OnClick} $ForAll ModeClicked
  Call ShowShield
  nsDialogs::Show
FunctionEnd

Function ModeClicked
  Pop $0
  Call ShowShield
FunctionEnd

; Next bears the shield while it leads to the administrator's prompt.
Function ShowShield
  StrCpy $1 0
  ${NSD_GetState} $ForAll $0
  ${If} $0 = ${BST_CHECKED}
    Call IsAdministrator
    ${If} $0 = 0
      StrCpy $1 1
    ${EndIf}
  ${EndIf}
  GetDlgItem $0 $HWNDPARENT 1
  SendMessage $0 ${BCM_SETSHIELD} 0 $1
FunctionEnd

; For all users without the rights, the installer starts again as the administrator, for all
; users, and this one ends; the page stays when the rights are refused.
Function ModePageLeave
  ${NSD_GetState} $ForAll $0
  ${If} $0 = ${BST_CHECKED}
    StrCpy $AllUsers 1
    Call IsAdministrator
    ${If} $0 = 0
      Push "/AllUsers"
      Call StartAsAdministrator
      ${If} ${Errors}
        MessageBox MB_OK|MB_ICONEXCLAMATION "$(NO_ADMINISTRATOR)"
        Abort
      ${EndIf}
      Quit
    ${EndIf}
  ${Else}
    StrCpy $AllUsers 0
  ${EndIf}
  Call SetMode
FunctionEnd

; From an installer that runs as the administrator, the shell starts the program as the user
; who is signed in, so that its settings are that user's.
Function StartWexmoor
  ${If} $AllUsers = 1
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\wexmoor.exe"'
  ${Else}
    Exec '"$INSTDIR\wexmoor.exe"'
  ${EndIf}
FunctionEnd

Section "Wexmoor"
  ; Asked again here: the program may have been started since the last page, and in silent mode
  ; this is the only time.
  Call AskToCloseWexmoor
  ${If} $0 = 1
    SetErrorLevel ${EXIT_WEXMOOR_RUNS}
    Abort
  ${EndIf}
  SetOutPath "$INSTDIR"
  File "/oname=wexmoor.exe" "${PROGRAM}"
  File "/oname=README.txt" "${README}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\Wexmoor.lnk" "$INSTDIR\wexmoor.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "Wexmoor"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\wexmoor.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Installed for all users when the machine's entry names this folder, however either is
; spelt (a short name, another case). Without the rights, the uninstaller starts again as the
; administrator and this one ends.
Function un.onInit
  StrCpy $AllUsers 0
  SetShellVarContext current
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
    GetFullPathName /SHORT $0 $0
  ${EndIf}
  GetFullPathName /SHORT $1 $INSTDIR
  ${If} $0 != ""
  ${AndIf} $0 == $1
    StrCpy $AllUsers 1
    SetShellVarContext all
    Call un.IsAdministrator
    ${If} $0 = 0
      ${If} ${Silent}
        SetErrorLevel ${EXIT_NEEDS_ADMINISTRATOR}
        Quit
      ${EndIf}
      ; The folder goes along: the uninstaller's own _?= is not among its parameters.
      ${GetParameters} $0
      Push "$0 _?=$INSTDIR"
      Call un.StartAsAdministrator
      ${If} ${Errors}
        MessageBox MB_OK|MB_ICONEXCLAMATION "$(NO_ADMINISTRATOR)"
        SetErrorLevel ${EXIT_NEEDS_ADMINISTRATOR}
      ${EndIf}
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd

Section "Uninstall"
  Call un.AskToCloseWexmoor
  ${If} $0 = 1
    SetErrorLevel ${EXIT_WEXMOOR_RUNS}
    Abort
  ${EndIf}
  ; The program goes first: while it cannot, everything else stays too, the uninstaller and the
  ; Apps entry with it, so that it can be tried again.
retry:
  Delete "$INSTDIR\wexmoor.exe"
  ${If} ${FileExists} "$INSTDIR\wexmoor.exe"
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(CANNOT_REMOVE)$\r$\n$\r$\n$INSTDIR\wexmoor.exe" \
      /SD IDCANCEL IDRETRY retry
    SetErrorLevel ${EXIT_WEXMOOR_RUNS}
    Abort
  ${EndIf}
  Delete "$INSTDIR\wexmoor.INI"
  ; What a save that was cut off left.
  Delete "$INSTDIR\.wexmoor.INI.*.tmp"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Wexmoor.lnk"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ; The settings of the user who uninstalls, where the program could not write beside itself.
  ; Anything else the user put in that folder stays, and the folder with it.
  SetShellVarContext current
  Delete "$APPDATA\Wexmoor\wexmoor.INI"
  Delete "$APPDATA\Wexmoor\.wexmoor.INI.*.tmp"
  RMDir "$APPDATA\Wexmoor"
SectionEnd
