; The Windows installer: the command-line tools and the automation server in Program Files, the
; server registered for the installer's own bitness, the folder put on PATH when asked, and an
; uninstaller that undoes each of these.
; makensis -DVERSION=x.y.z -DBITS=64|32 -DFILES=<folder with the files> -DOUTFILE=<setup.exe> pelidor.nsi
; Silent use: setup.exe /S [/ADDTOPATH] [/D=C:\folder]; uninstall.exe /S

!ifndef VERSION | BITS | FILES | OUTFILE
  !error "VERSION, BITS, FILES and OUTFILE must be defined"
!endif

; The installer runs with the bitness of the server it registers: RegDLL loads the DLL into the
; installer's own process, and the 64-bit installer sees the 64-bit registry and Program Files.
!if ${BITS} == 64
  Target amd64-unicode
  !define PROGRAM_FILES "$PROGRAMFILES64"
!else
  Target x86-unicode
  !define PROGRAM_FILES "$PROGRAMFILES"
!endif

!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh
!include StrFunc.nsh
!include WinMessages.nsh
${StrStr}
${UnStrStr}
${UnStrRep}

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pelidor"
!define ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"

Name "Pelidor ${VERSION} (${BITS}-bit)"
OutFile "${OUTFILE}"
InstallDir "${PROGRAM_FILES}\Pelidor"
RequestExecutionLevel admin
Unicode true
SetCompressor /SOLID lzma
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Pelidor"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Pelidor ${VERSION} setup"
VIAddVersionKey "LegalCopyright" "Pelidor developers, Apache License 2.0"

LicenseData "${FILES}\LICENSE.txt"
Page license
Page components
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Pelidor (tools and automation server)" SecMain
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${FILES}\pelidor.exe"
  File "${FILES}\zelgen.exe"
  File "${FILES}\pelidor.dll"
  File "${FILES}\README.md"
  File "${FILES}\LICENSE*.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ClearErrors
  RegDLL "$INSTDIR\pelidor.dll"
  ${If} ${Errors}
    DetailPrint "The automation server could not be registered"
    SetErrorLevel 3
    Abort "pelidor.dll could not be registered"
  ${EndIf}

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Pelidor ${VERSION} (${BITS}-bit)"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Pelidor developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; PATH is read and written whole; NSIS strings hold NSIS_MAX_STRLEN characters, so a PATH that
; might not fit is left alone (with a message) rather than written back cut short.
Section /o "Add the Pelidor folder to PATH" SecPath
  ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" "Path"
  StrLen $1 $0
  StrLen $2 "$INSTDIR"
  IntOp $1 $1 + $2
  IntOp $1 $1 + 2
  ${If} $1 >= ${NSIS_MAX_STRLEN}
    DetailPrint "PATH is too long to be changed safely: add $INSTDIR to it by hand"
    Return
  ${EndIf}
  ${StrStr} $3 ";$0;" ";$INSTDIR;"
  ${If} $3 == ""
    ${If} $0 == ""
      StrCpy $0 "$INSTDIR"
    ${Else}
      StrCpy $0 "$0;$INSTDIR"
    ${EndIf}
    WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$0"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "AddedToPath" 1
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
  ${EndIf}
SectionEnd

Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/ADDTOPATH" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecPath}
  ${EndIf}
!if ${BITS} == 64
  SetRegView 64
!endif
FunctionEnd

Function un.onInit
!if ${BITS} == 64
  SetRegView 64
!endif
FunctionEnd

Section "Uninstall"
  ClearErrors
  UnRegDLL "$INSTDIR\pelidor.dll"
  ${If} ${Errors}
    DetailPrint "The automation server was not registered"
  ${EndIf}

  ; Only the entry this installer added is taken out of PATH.
  ReadRegDWORD $1 HKLM "${UNINSTALL_KEY}" "AddedToPath"
  ${If} $1 == 1
    ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" "Path"
    StrLen $2 $0
    IntOp $2 $2 + 2
    ${If} $2 < ${NSIS_MAX_STRLEN}
      ${UnStrRep} $0 ";$0;" ";$INSTDIR;" ";"
      ; Takes off the separators added around it above.
      StrCpy $0 $0 "" 1
      StrCpy $0 $0 -1
      WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$0"
      SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
    ${Else}
      DetailPrint "PATH is too long to be changed safely: take $INSTDIR out of it by hand"
    ${EndIf}
  ${EndIf}

  Delete "$INSTDIR\pelidor.exe"
  Delete "$INSTDIR\zelgen.exe"
  Delete "$INSTDIR\pelidor.dll"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\LICENSE*.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
