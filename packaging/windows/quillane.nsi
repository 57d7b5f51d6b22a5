; Quillane's installer for Windows: per user, no administrator rights.
;
;   makensis -DVERSION=1.0.0 -DEXECUTABLE=path\to\quillane.exe -DOUTFILE=Quillane-1.0.0-setup.exe
;            [-DDOCTOR=path\to\quillane-doctor.exe] [-DICON=quillane.ico] quillane.nsi
;
; Installs quillane.exe (and quillane-doctor.exe beside it, the console program that reports what
; Quillane sees) and its uninstaller into %LOCALAPPDATA%\Programs\Quillane, registers the
; tessaline: scheme for the user (HKCU\Software\Classes\tessaline: "URL Protocol", and
; shell\open\command = the quoted path of quillane.exe and "%1"), and the entry of Installed apps.
; The values it replaces in an existing tessaline key (another handler of the scheme) are kept
; under HKCU\Software\Quillane\PreviousHandler, and the uninstaller puts them back; it removes the
; values, keys, files and folders that the install added, and nothing else. /S runs either
; silently. The pages are Modern UI 2's, in French, with themed controls; the last one offers to
; start Quillane, which greets the user, and so does the Start menu's entry (a shortcut to
; quillane.exe in the user's own Start menu, removed by the uninstaller).

; A 64-bit installer for a 64-bit program; it also runs where only 64-bit Windows code can (Wine
; without its 32-bit half).
Target amd64-unicode
!include LogicLib.nsh
!include MUI2.nsh
ManifestDPIAware true
XPStyle on
RequestExecutionLevel user
SetCompressor /SOLID lzma

!ifndef VERSION
  !error "VERSION is not defined"
!endif
!ifndef EXECUTABLE
  !error "EXECUTABLE is not defined"
!endif
!ifndef OUTFILE
  !define OUTFILE "Quillane-${VERSION}-setup.exe"
!endif

!define SCHEME_KEY "Software\Classes\tessaline"
!define STATE_KEY "Software\Quillane"
!define PREVIOUS_KEY "${STATE_KEY}\PreviousHandler"
!define UNINSTALL_PARENT "Software\Microsoft\Windows\CurrentVersion\Uninstall"
!define UNINSTALL_KEY "${UNINSTALL_PARENT}\Quillane"

Name "Quillane"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Quillane"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Quillane"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Installation de Quillane"
VIAddVersionKey "CompanyName" "Quillane maintainers"
VIAddVersionKey "LegalCopyright" "Copyright 2026 Quillane maintainers"

!define START_MENU_ENTRY "$SMPROGRAMS\Quillane.lnk"

!ifdef ICON
  !define MUI_ICON "${ICON}"
  !define MUI_UNICON "${ICON}"
!endif
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\quillane.exe"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "French"

; Records the value NAME of KEY (below the scheme's key) as it is before the install: its data
; under the name SLOT in PREVIOUS_KEY, or SLOT.absent = 1 when there was none. What an earlier
; install recorded (a reinstall over Quillane) is kept: it is the handler from before Quillane.
!macro RememberValue KEY NAME SLOT
  ClearErrors
  ReadRegDWORD $0 HKCU "${PREVIOUS_KEY}" "${SLOT}.absent"
  ${If} ${Errors}
    ClearErrors
    ReadRegStr $0 HKCU "${PREVIOUS_KEY}" "${SLOT}"
    ${If} ${Errors}
      ClearErrors
      ReadRegStr $0 HKCU "${SCHEME_KEY}${KEY}" "${NAME}"
      ${If} ${Errors}
        WriteRegDWORD HKCU "${PREVIOUS_KEY}" "${SLOT}.absent" 1
      ${Else}
        WriteRegStr HKCU "${PREVIOUS_KEY}" "${SLOT}" $0
      ${EndIf}
    ${EndIf}
  ${EndIf}
!macroend

; Puts the value back as RememberValue found it: its data again, or no value at all.
!macro RestoreValue KEY NAME SLOT
  ClearErrors
  ReadRegDWORD $0 HKCU "${PREVIOUS_KEY}" "${SLOT}.absent"
  ${If} ${Errors}
    ClearErrors
    ReadRegStr $0 HKCU "${PREVIOUS_KEY}" "${SLOT}"
    ${IfNot} ${Errors}
      WriteRegStr HKCU "${SCHEME_KEY}${KEY}" "${NAME}" $0
    ${EndIf}
  ${Else}
    DeleteRegValue HKCU "${SCHEME_KEY}${KEY}" "${NAME}"
  ${EndIf}
!macroend

; Records, as SLOT.existed = 1, that KEY (below the scheme's key) was there before the install,
; so that the uninstaller removes only the keys that the install created. HKCU is 0x80000001,
; KEY_READ 0x20019.
!macro RememberKey KEY SLOT
  ClearErrors
  ReadRegDWORD $0 HKCU "${PREVIOUS_KEY}" "${SLOT}.recorded"
  ${If} ${Errors}
    System::Call 'advapi32::RegOpenKeyExW(p 0x80000001, w "${SCHEME_KEY}${KEY}", i 0, i 0x20019, *p .r1) i .r0'
    ${If} $0 = 0
      System::Call 'advapi32::RegCloseKey(p r1)'
      WriteRegDWORD HKCU "${PREVIOUS_KEY}" "${SLOT}.existed" 1
    ${EndIf}
    WriteRegDWORD HKCU "${PREVIOUS_KEY}" "${SLOT}.recorded" 1
  ${EndIf}
!macroend

; Removes KEY when the install created it and nothing else has been put in it since.
!macro RemoveKeyIfCreated KEY SLOT
  ClearErrors
  ReadRegDWORD $0 HKCU "${PREVIOUS_KEY}" "${SLOT}.existed"
  ${If} ${Errors}
    DeleteRegKey /ifempty HKCU "${SCHEME_KEY}${KEY}"
  ${EndIf}
!macroend

Section "Quillane"
  ; %LOCALAPPDATA%\Programs is removed by the uninstaller only when this install made it.
  ClearErrors
  ReadRegDWORD $0 HKCU "${STATE_KEY}" "ProgramsFolderCreated"
  ${If} ${Errors}
  ${AndIfNot} ${FileExists} "$LOCALAPPDATA\Programs\*.*"
    WriteRegDWORD HKCU "${STATE_KEY}" "ProgramsFolderCreated" 1
  ${EndIf}
  ; So is the user's Uninstall key (a fresh profile has none).
  ClearErrors
  ReadRegDWORD $0 HKCU "${STATE_KEY}" "UninstallKeyCreated"
  ${If} ${Errors}
    System::Call 'advapi32::RegOpenKeyExW(p 0x80000001, w "${UNINSTALL_PARENT}", i 0, i 0x20019, *p .r1) i .r0'
    ${If} $0 = 0
      System::Call 'advapi32::RegCloseKey(p r1)'
      WriteRegDWORD HKCU "${STATE_KEY}" "UninstallKeyCreated" 0
    ${Else}
      WriteRegDWORD HKCU "${STATE_KEY}" "UninstallKeyCreated" 1
    ${EndIf}
  ${EndIf}
  SetOutPath "$INSTDIR"
  File "/oname=quillane.exe" "${EXECUTABLE}"
!ifdef DOCTOR
  File "/oname=quillane-doctor.exe" "${DOCTOR}"
!endif
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The Start menu's entry: Quillane started without a link greets the user.
  CreateShortcut "${START_MENU_ENTRY}" "$INSTDIR\quillane.exe" "" "$INSTDIR\quillane.exe" 0

  !insertmacro RememberKey "" scheme
  !insertmacro RememberKey "\shell" shell
  !insertmacro RememberKey "\shell\open" open
  !insertmacro RememberKey "\shell\open\command" command
  !insertmacro RememberValue "" "" default
  !insertmacro RememberValue "" "URL Protocol" protocol
  !insertmacro RememberValue "\shell\open\command" "" command
  WriteRegStr HKCU "${SCHEME_KEY}" "" "URL:tessaline"
  WriteRegStr HKCU "${SCHEME_KEY}" "URL Protocol" ""
  WriteRegStr HKCU "${SCHEME_KEY}\shell\open\command" "" '"$INSTDIR\quillane.exe" "%1"'

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Quillane"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Quillane"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\quillane.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1

  ; Tells Explorer and the browsers that a handler changed.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
  !insertmacro RestoreValue "\shell\open\command" "" command
  !insertmacro RestoreValue "" "URL Protocol" protocol
  !insertmacro RestoreValue "" "" default
  !insertmacro RemoveKeyIfCreated "\shell\open\command" command
  !insertmacro RemoveKeyIfCreated "\shell\open" open
  !insertmacro RemoveKeyIfCreated "\shell" shell
  !insertmacro RemoveKeyIfCreated "" scheme
  DeleteRegKey HKCU "${PREVIOUS_KEY}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ReadRegDWORD $0 HKCU "${STATE_KEY}" "UninstallKeyCreated"
  ${If} $0 = 1
    DeleteRegKey /ifempty HKCU "${UNINSTALL_PARENT}"
  ${EndIf}
  DeleteRegValue HKCU "${STATE_KEY}" "UninstallKeyCreated"

  Delete "${START_MENU_ENTRY}"
  Delete "$INSTDIR\quillane.exe"
  Delete "$INSTDIR\quillane-doctor.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; %LOCALAPPDATA%\Programs goes only when the install made it, and only when empty.
  ClearErrors
  ReadRegDWORD $0 HKCU "${STATE_KEY}" "ProgramsFolderCreated"
  ${IfNot} ${Errors}
    RMDir "$LOCALAPPDATA\Programs"
  ${EndIf}
  DeleteRegValue HKCU "${STATE_KEY}" "ProgramsFolderCreated"
  DeleteRegKey /ifempty HKCU "${STATE_KEY}"

  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
