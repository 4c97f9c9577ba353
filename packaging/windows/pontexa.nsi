; The Windows installer of Pontexa (makensis from Debian's nsis).
;   makensis -DVERSION=1.0 -DORIGEN=<folder with the files> -DICONO=<pontexa.ico>
;            -DDESINSTALADOR_EXE=<Desinstalar Pontexa.exe> -DAYUDA_NSH=<ayuda.nsh>
;            -DSALIDA=<installer.exe> pontexa.nsi
; ORIGEN holds Pontexa.exe, pontexa-cli.exe, SAGA.chm, LÉAME.txt and the help
; pages in ayuda\; DESINSTALADOR_EXE is the uninstaller the build makes
; (desinstalar.cpp); AYUDA_NSH defines AYUDA_INSTALAR, the File lines of the
; help pages.

!macro REQUIERE NOMBRE
  !ifndef ${NOMBRE}
    !error "Falta -D${NOMBRE}=..."
  !endif
!macroend
!insertmacro REQUIERE VERSION
!insertmacro REQUIERE ORIGEN
!insertmacro REQUIERE ICONO
!insertmacro REQUIERE DESINSTALADOR_EXE
!insertmacro REQUIERE AYUDA_NSH
!insertmacro REQUIERE SALIDA

Unicode true
; 32-bit, as the programs: on 64-bit Windows the registry entry goes to the
; 32-bit view, beside Mirvane's.
Target x86-unicode
SetCompressor /SOLID lzma
; Administrator rights only when the chosen folder needs them (below).
RequestExecutionLevel user

!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define CLAVE_DESINSTALAR "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pontexa"
!define DESINSTALADOR "Desinstalar Pontexa.exe"
!define EDITOR "Equipo de Pontexa"
; The Start-menu shortcuts: the dialog (for running it by hand), and the
; window "Datos anteriores" alone, the way back to what a transfer replaced
; (one parameter: never Mirvane's call, which has two).
!define ACCESO "Pontexa.lnk"
!define ACCESO_DATOS_ANTERIORES "Pontexa - Datos anteriores.lnk"

Var Administrador  ; 1 when this process has an administrator's rights

!include "MUI2.nsh"
!include "${AYUDA_NSH}"

Name "Pontexa ${VERSION}"
OutFile "${SALIDA}"
; Mirvane starts Pontexa.exe from its own folder and reads Mirvane.ini there,
; so the usual choice is Mirvane's folder.
InstallDir "C:\Mirvane"
ShowInstDetails show

!define MUI_ICON "${ICONO}"
!define MUI_DIRECTORYPAGE_TEXT_TOP "Elija la carpeta de Mirvane, la que contiene su programa: Mirvane abre Pontexa desde ella y lee allí el archivo de estado Mirvane.ini."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "Carpeta de Mirvane"
!define MUI_PAGE_CUSTOMFUNCTION_PRE SaltarSiYaElegida
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE ComprobarCarpeta
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "Pontexa está instalado"
; Room for both paragraphs above the check box.
!define MUI_FINISHPAGE_TEXT_LARGE
!define MUI_FINISHPAGE_TEXT "Pontexa ${VERSION} está en $INSTDIR.$\r$\n$\r$\nMirvane lo abre al exportar o importar. En el menú Inicio: «Pontexa», para abrirlo a mano, y «Pontexa - Datos anteriores», para volver a lo que había antes de una transferencia."
; The dialog by hand, at once, for whoever wants to see it work.
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Abrir Pontexa ahora"
!define MUI_FINISHPAGE_RUN_FUNCTION AbrirPontexa
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_LANGUAGE "Spanish"

Var Elevado  ; 1 in the copy started with an administrator's rights

Function .onInit
  ; UserInfo says "Admin" only for a token with the rights in force (an
  ; administrator's elevated process), not for one UAC has filtered.
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 == "Admin"
    StrCpy $Administrador 1
  ${Else}
    StrCpy $Administrador 0
  ${EndIf}
  ${GetParameters} $1
  ClearErrors
  ${GetOptions} $1 "/ELEVADO" $2
  ${IfNot} ${Errors}
    StrCpy $Elevado 1
  ${EndIf}
  ; A silent install shows no page: the folder is checked here.
  ${If} ${Silent}
    Call ComprobarPermisos
  ${EndIf}
FunctionEnd

; Mirvane's folder holds its program (Mirvane.exe, or another Mirvane*.exe
; of its versions) or its settings Mirvane.ini: $R9 is 1 when $INSTDIR
; holds either.
Function HayMirvane
  StrCpy $R9 0
  ${If} ${FileExists} "$INSTDIR\Mirvane.ini"
    StrCpy $R9 1
    Return
  ${EndIf}
  ClearErrors
  FindFirst $R0 $R1 "$INSTDIR\Mirvane*.exe"
  ${IfNot} ${Errors}
  ${AndIf} $R1 != ""
    StrCpy $R9 1
  ${EndIf}
  FindClose $R0
FunctionEnd

; Leaving the folder's page: a folder without Mirvane is most likely a
; mistake (Mirvane would never find Pontexa there), but it may be meant (a
; copy for pontexa-cli alone): the user is warned and decides.
Function ComprobarCarpeta
  Call HayMirvane
  ${If} $R9 == 0
    ; The folder on a line of its own: a message box breaks a long line
    ; wherever it can, inside a path too.
    MessageBox MB_ICONEXCLAMATION|MB_YESNO|MB_DEFBUTTON2 "En la carpeta$\r$\n$INSTDIR$\r$\nno está Mirvane: no tiene su programa (Mirvane*.exe) ni su archivo Mirvane.ini.$\r$\n$\r$\nMirvane abre Pontexa desde su propia carpeta; instalado aquí, Mirvane no lo encontrará.$\r$\n$\r$\n¿Instalar aquí de todos modos?" /SD IDYES IDYES seguir
    Abort
    seguir:
  ${EndIf}
  Call ComprobarPermisos
FunctionEnd

; The dialog by hand, as the Start menu's "Pontexa" opens it.
Function AbrirPontexa
  Exec '"$INSTDIR\Pontexa.exe"'
FunctionEnd

; The copy started as administrator already has its folder.
Function SaltarSiYaElegida
  ${If} $Elevado == 1
    Abort
  ${EndIf}
FunctionEnd

; Whether this process can write in the chosen folder (or, when it does not
; exist yet, in the nearest folder above it that does), without changing it.
Function PuedeEscribir
  StrCpy $R0 "$INSTDIR"
  ${DoUntil} ${FileExists} "$R0\*.*"
    ${GetParent} "$R0" $R1
    ${If} $R1 == ""
    ${OrIf} $R1 == $R0
      StrCpy $R9 0
      Return
    ${EndIf}
    StrCpy $R0 $R1
  ${Loop}
  StrCpy $R2 "$R0\pontexa-prueba-escritura.tmp"
  ClearErrors
  FileOpen $R3 "$R2" w
  ${If} ${Errors}
    StrCpy $R9 0
  ${Else}
    FileClose $R3
    Delete "$R2"
    StrCpy $R9 1
  ${EndIf}
FunctionEnd

; Administrator rights only when the folder needs them: a folder the user can
; write (C:\Mirvane, as Mirvane is usually set up) installs for this user; a
; protected one (C:\Program Files (x86)\...) asks Windows to run the
; installer again as administrator, for every user.
Function ComprobarPermisos
  ${If} $Administrador == 1
    Return
  ${EndIf}
  Call PuedeEscribir
  ${If} $R9 == 1
    Return
  ${EndIf}
  StrCpy $0 "/ELEVADO /D=$INSTDIR"
  ${If} ${Silent}
    StrCpy $0 "/S $0"
  ${EndIf}
  ; Windows asks the user; this one waits for the copy with the rights.
  ClearErrors
  ExecShellWait "runas" "$EXEPATH" "$0"
  ${If} ${Errors}
    MessageBox MB_ICONEXCLAMATION|MB_OK "Instalar en $INSTDIR necesita permisos de administrador, y no se han concedido. Elija otra carpeta o vuelva a intentarlo." /SD IDOK
    ${If} ${Silent}
      SetErrorLevel 5
      Quit
    ${EndIf}
    Abort
  ${EndIf}
  ; The copy with the rights did the installation.
  Quit
FunctionEnd

Section "Pontexa"
  ${If} $Administrador == 1
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
  SetOutPath "$INSTDIR"
  File "${ORIGEN}\Pontexa.exe"
  File "${ORIGEN}\pontexa-cli.exe"
  File "${ORIGEN}\SAGA.chm"
  File "${ORIGEN}\LÉAME.txt"
  File "/oname=${DESINSTALADOR}" "${DESINSTALADOR_EXE}"
  SetOutPath "$INSTDIR\ayuda"
  !insertmacro AYUDA_INSTALAR
  SetOutPath "$INSTDIR"

  CreateShortCut "$SMPROGRAMS\${ACCESO}" "$INSTDIR\Pontexa.exe" "" "$INSTDIR\Pontexa.exe" 0 \
    SW_SHOWNORMAL "" "Pasa los datos de planificación entre SAGA y Mirvane"
  CreateShortCut "$SMPROGRAMS\${ACCESO_DATOS_ANTERIORES}" "$INSTDIR\Pontexa.exe" "--datos-anteriores" \
    "$INSTDIR\Pontexa.exe" 0 SW_SHOWNORMAL "" "Vuelve a poner lo que sustituyó una exportación o una importación"

  ; SHCTX: HKLM for every user, HKCU for this one, as SetShellVarContext says.
  WriteRegStr SHCTX "${CLAVE_DESINSTALAR}" "DisplayName" "Pontexa"
  WriteRegStr SHCTX "${CLAVE_DESINSTALAR}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${CLAVE_DESINSTALAR}" "Publisher" "${EDITOR}"
  WriteRegStr SHCTX "${CLAVE_DESINSTALAR}" "DisplayIcon" "$INSTDIR\Pontexa.exe,0"
  WriteRegStr SHCTX "${CLAVE_DESINSTALAR}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${CLAVE_DESINSTALAR}" "UninstallString" '"$INSTDIR\${DESINSTALADOR}"'
  WriteRegStr SHCTX "${CLAVE_DESINSTALAR}" "QuietUninstallString" '"$INSTDIR\${DESINSTALADOR}" /S'
  WriteRegDWORD SHCTX "${CLAVE_DESINSTALAR}" "NoModify" 1
  WriteRegDWORD SHCTX "${CLAVE_DESINSTALAR}" "NoRepair" 1
  ; In KiB, what "Aplicaciones" shows: Pontexa's own files only, as the
  ; folder is usually Mirvane's.
  StrCpy $1 0
  ${ForEach} $2 0 4 + 1
    ${Select} $2
      ${Case} 0
        StrCpy $3 "Pontexa.exe"
      ${Case} 1
        StrCpy $3 "pontexa-cli.exe"
      ${Case} 2
        StrCpy $3 "SAGA.chm"
      ${Case} 3
        StrCpy $3 "LÉAME.txt"
      ${Case} 4
        StrCpy $3 "${DESINSTALADOR}"
    ${EndSelect}
    ${GetSize} "$INSTDIR" "/M=$3 /S=0K /G=0" $4 $5 $6
    IntOp $1 $1 + $4
  ${Next}
  ${GetSize} "$INSTDIR\ayuda" "/S=0K" $4 $5 $6
  IntOp $1 $1 + $4
  WriteRegDWORD SHCTX "${CLAVE_DESINSTALAR}" "EstimatedSize" $1
SectionEnd
