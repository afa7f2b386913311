; SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
; The Windows installer of Kestrum (NSIS 3, a 64-bit installer): one machine-wide install under
; Program Files, a Start-menu shortcut for every user and an uninstaller registered with the
; system. scripts/package-windows runs makensis on it from inside the dist folder with
;   VERSION       the version as the program names itself ("5.25")
;   VERSION_FULL  the four numbers of the project version ("5.2.5.459")
;   FILES_NSH     the generated lists of the dist folder's files (install and remove macros)
;   OUTFILE       where the setup program goes

!macro KesRequire NAME
  !ifndef ${NAME}
    !error "${NAME} is not defined: build the installer with scripts/package-windows"
  !endif
!macroend
!insertmacro KesRequire VERSION
!insertmacro KesRequire VERSION_FULL
!insertmacro KesRequire FILES_NSH
!insertmacro KesRequire OUTFILE

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include "LogicLib.nsh"
!include "MUI2.nsh"
!include "${FILES_NSH}"

!define PRODUCT "Kestrum"
!define PUBLISHER "Tarvelsoft"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrum"
!define UNINSTALLER "uninstall.exe"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
; Program Files needs an administrator, and so does the uninstall key under HKLM: the install is
; for every user of the machine, as the folder is.
RequestExecutionLevel admin
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION_FULL}"
VIFileVersion "${VERSION_FULL}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey "LegalCopyright" "Copyright ${PUBLISHER}"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  SetShellVarContext all
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "admin"
    MessageBox MB_ICONSTOP|MB_OK "${PRODUCT} is installed for every user of this computer. \
      Run the setup as an administrator." /SD IDOK
    SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
    Quit
  ${EndIf}
FunctionEnd

Function un.onInit
  SetShellVarContext all
FunctionEnd

Section "Kestrum"
  ; The files, folder by folder as the dist folder holds them.
  !insertmacro KesInstallFiles
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  !ifdef HAS_GUI
    SetOutPath "$INSTDIR"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\kestrum.exe" "" "$INSTDIR\kestrum.exe" 0
  !endif

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  !ifdef HAS_GUI
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kestrum.exe,0"
  !endif
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${ESTIMATED_SIZE_KB}
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  ; Only the files the setup put there, never the whole folder: a folder the user picked may
  ; hold files of their own (or be a shared one), and those stay with the folder.
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  !insertmacro KesRemoveFiles
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
