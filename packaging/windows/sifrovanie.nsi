; Installer of Šifrovanie for 64-bit Windows, built by scripts/package-windows.sh with makensis:
;   makensis -INPUTCHARSET UTF8 -DINFO=program_info.nsh -DFILES=files.nsh -DSIZE_KB=40000
;            -DOUTFILE=setup.exe sifrovanie.nsi
; INFO is made by CMake: the version, the publisher and the name of the mutex that the running
; program holds, which the installer and the uninstaller look for. FILES defines the macros
; InstallFiles and UninstallFiles from the program's folder as the zip holds it, so that the
; uninstaller removes exactly what was installed and nothing that a user put beside it.
; Installs for the current user only: no administrator rights, nothing outside the user's profile.
; A 64-bit installer for a 64-bit program: it runs where the program runs, and under a Wine
; without its 32-bit part.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "MUI2.nsh"
!include "${INFO}"
!include "${FILES}"

!define PRODUCT "Šifrovanie"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Sifrovanie"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Sifrovanie"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1051 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1051 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1051 "FileDescription" "Inštalácia programu ${PRODUCT}"
VIAddVersionKey /LANG=1051 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1051 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1051 "LegalCopyright" ""

; makensis works in the folder of this script.
!define MUI_ICON "../../images/sifrovanie.ico"
!define MUI_UNICON "../../images/sifrovanie.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\sifrovanie.exe"

; Slovak needs the program's name in a sentence of its own ("Šifrovanie bude nainštalovaný" is
; wrong), as the finish page has it.
!define MUI_DIRECTORYPAGE_TEXT_TOP "Program ${PRODUCT} bude nainštalovaný do nasledujúceho \
    priečinka. Inštalovať do iného priečinka môžete po kliknutí na tlačidlo Prehľadávať \
    a vybraní iného priečinka. $_CLICK"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
; The label beside the folder has room for one short word: "Prebieha odinštalovanie z:" showed
; as "Prebieha".
!define MUI_UNCONFIRMPAGE_TEXT_LOCATION "Priečinok:"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Slovak"

LangString RunningInstall ${LANG_SLOVAK} \
    "Program ${PRODUCT} je spustený. Pred inštaláciou ho zatvorte a potom skúste znova."
LangString RunningUninstall ${LANG_SLOVAK} \
    "Program ${PRODUCT} je spustený. Pred odinštalovaním ho zatvorte a potom skúste znova."
LangString OldNotRemoved ${LANG_SLOVAK} \
    "Nainštalovanú verziu programu ${PRODUCT} sa nepodarilo odstrániť. Inštalácia sa nezačala."
LangString RemovingOld ${LANG_SLOVAK} "Odstraňuje sa nainštalovaná verzia"

; The entry's value naming the folder that the installer made to hold the program's folder (for
; example %LOCALAPPDATA%\Programs on a new account): the uninstaller removes it again if empty.
!define MADE_FOLDER "SifrovanieMadeFolder"

; While the program runs, its files can be neither replaced nor deleted: ask the user to close it.
; Cancel, and in silent mode (/S) at once, ends with exit code 2 before anything has changed.
!macro RefuseWhileRunning UN MESSAGE
Function ${UN}RefuseWhileRunning
    Push $0
retry:
    ; SYNCHRONIZE access: enough to learn that the mutex exists.
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNING_MUTEX}") p .r0'
    ${If} $0 P<> 0
        System::Call 'kernel32::CloseHandle(p r0)'
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${MESSAGE}" /SD IDCANCEL IDRETRY retry
        SetErrorLevel 2
        !if "${UN}" == "un."
            Call un.RemoveTempCopy
        !endif
        Quit
    ${EndIf}
    Pop $0
FunctionEnd
!macroend
!insertmacro RefuseWhileRunning "" "$(RunningInstall)"
!insertmacro RefuseWhileRunning "un." "$(RunningUninstall)"

; Windows starts the uninstaller as a copy of itself in a folder ~nsu*.tmp of the temporary
; folder, and that copy cannot delete itself. A hidden command removes the folder once the copy
; has ended (it tries each second for half a minute). Called on every way out; once is enough.
Var TempCopyRemoved
Function un.RemoveTempCopy
    ${If} $TempCopyRemoved == ""
    ${AndIf} $EXEDIR != $INSTDIR
        StrCpy $TempCopyRemoved 1
        Push $0
        ${GetFileName} "$EXEDIR" $0
        StrCpy $0 $0 4
        ${If} $0 == "~nsu"
            ; The command starts in the current folder, which must not be the one it removes.
            SetOutPath "$TEMP"
            ExecShell "" "$SYSDIR\cmd.exe" \
                '/c for /l %i in (1,1,30) do @(ping -n 2 127.0.0.1 >nul & rd /s /q "$EXEDIR" 2>nul & if not exist "$EXEDIR" exit)' \
                SW_HIDE
        ${EndIf}
        Pop $0
    ${EndIf}
FunctionEnd

; An installed version, older or not, goes first, through its own uninstaller: that removes
; exactly the files it put there, so that nothing of it is left beside the new files.
Function RemoveInstalledVersion
    Push $0
    Push $1
    Push $2
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
    ${AndIf} ${FileExists} "$0\uninstall.exe"
        ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "DisplayVersion"
        ReadRegStr $2 HKCU "${UNINSTALL_KEY}" "${MADE_FOLDER}"
        DetailPrint "$(RemovingOld) $1"
        ; The list shows the line above, not the command line and the files.
        SetDetailsPrint none
        ; In its folder (_?=), so that ExecWait waits for it; it cannot delete itself then.
        ExecWait '"$0\uninstall.exe" /S _?=$0' $1
        ${If} $1 != 0
            MessageBox MB_OK|MB_ICONSTOP "$(OldNotRemoved)" /SD IDOK
            SetErrorLevel 2
            Quit
        ${EndIf}
        Delete "$0\uninstall.exe"
        RMDir "$0"
        ; What its uninstaller could not remove while its own folder was still there.
        ${If} $2 != ""
            RMDir "$2"
        ${EndIf}
        SetDetailsPrint lastused
    ${EndIf}
    Pop $2
    Pop $1
    Pop $0
FunctionEnd

Function .onInit
    SetShellVarContext current
    Call RefuseWhileRunning
FunctionEnd

Function un.onInit
    SetShellVarContext current
    Call un.RefuseWhileRunning
FunctionEnd

Section
    ; Again: the program may have been started while the pages were shown.
    Call RefuseWhileRunning
    Call RemoveInstalledVersion
    ; Whether the folder that holds the program's folder is there before anything is written.
    ${GetParent} "$INSTDIR" $0
    StrCpy $1 ""
    ${IfNot} ${FileExists} "$0\*.*"
        StrCpy $1 $0
    ${EndIf}
    !insertmacro InstallFiles
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; The shortcut takes its icon, the key, from the program file.
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\sifrovanie.exe" "" \
        "$INSTDIR\sifrovanie.exe" 0

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\sifrovanie.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
    ${If} $1 != ""
        WriteRegStr HKCU "${UNINSTALL_KEY}" "${MADE_FOLDER}" $1
    ${EndIf}
SectionEnd

Section "Uninstall"
    Call un.RefuseWhileRunning
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "${MADE_FOLDER}"
    ; The shortcut and the entry go first: nothing points at the files once they are going.
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    !insertmacro UninstallFiles
    Delete "$INSTDIR\uninstall.exe"
    ; Only the folders the installer made, and only once they are empty.
    !insertmacro UninstallFolders
    RMDir "$INSTDIR"
    ${If} $0 != ""
        RMDir "$0"
    ${EndIf}
SectionEnd

Function un.onUninstSuccess
    Call un.RemoveTempCopy
FunctionEnd

Function un.onUninstFailed
    Call un.RemoveTempCopy
FunctionEnd

Function un.onGUIEnd
    Call un.RemoveTempCopy
FunctionEnd
