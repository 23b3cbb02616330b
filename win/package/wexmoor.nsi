; The installer: for the current user only, without administrator rights, into the user's own
; program folder. The settings file is kept beside the program, so the folder must be one the
; user can write.
; 64-bit, as the program is; it runs under wine64 too.
Target amd64-unicode
RequestExecutionLevel user
!include "MUI2.nsh"

!ifndef VERSION
  !error "makensis -DVERSION=... -DPROGRAM=... -DREADME=... -DOUTFILE=..."
!endif

Name "Wexmoor"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Wexmoor"
SetCompressor /SOLID lzma
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1041 "ProductName" "Wexmoor"
VIAddVersionKey /LANG=1041 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "FileDescription" "Wexmoor"
VIAddVersionKey /LANG=1041 "LegalCopyright" "(C) 開発チーム"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Wexmoor"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Japanese"

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Wexmoor"
  SetOutPath "$INSTDIR"
  File "/oname=wexmoor.exe" "${PROGRAM}"
  File "/oname=README.txt" "${README}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\Wexmoor.lnk" "$INSTDIR\wexmoor.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Wexmoor"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\wexmoor.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\Wexmoor.lnk"
  Delete "$INSTDIR\wexmoor.exe"
  Delete "$INSTDIR\wexmoor.INI"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
