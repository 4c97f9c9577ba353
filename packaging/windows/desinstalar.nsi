; The uninstaller of Pontexa, "Desinstalar Pontexa.exe" beside the programs.
;   makensis -DICONO=<pontexa.ico> -DAYUDA_NSH=<ayuda.nsh> -DSALIDA=<exe> desinstalar.nsi
;
; An ordinary NSIS program, not the uninstaller NSIS writes with
; WriteUninstaller: that one copies itself to the temporary folder, starts the
; copy and returns at once, so a silent uninstall (/S) run by a script or a
; deployment tool would return before anything is removed. This one removes
; the files itself and returns when it has finished. Its own file, which a
; running program cannot delete, it first moves out of the folder (Windows
; lets a running program's file be moved), so that the folder can go too.
;
; Only Pontexa's own files go: the folder is usually Mirvane's, and
; Mirvane.ini, Mirvane's program and its data stay.

!include "comun.nsh"
!include "MUI2.nsh"
!include "${AYUDA_NSH}"

Name "Pontexa"
Caption "Desinstalar Pontexa"
OutFile "${SALIDA}"
ShowInstDetails show

!define MUI_ICON "${ICONO}"
!define MUI_PAGE_HEADER_TEXT "Desinstalar Pontexa"
!define MUI_PAGE_HEADER_SUBTEXT "Se quitan los archivos de Pontexa; los de Mirvane se quedan."
!define MUI_INSTFILESPAGE_FINISHHEADER_TEXT "Pontexa se ha desinstalado"
!define MUI_INSTFILESPAGE_FINISHHEADER_SUBTEXT "Los archivos de Mirvane siguen en su carpeta."
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Spanish"

Var ParaTodos  ; 1 when it was installed for every user (by an administrator)

Function .onInit
  StrCpy $INSTDIR "$EXEDIR"
  !insertmacro DETECTAR_ADMINISTRADOR
  ; Installed for every user when the machine-wide entry names this folder.
  ReadRegStr $1 HKLM "${CLAVE_DESINSTALAR}" "InstallLocation"
  ${If} $1 == "$INSTDIR"
    StrCpy $ParaTodos 1
  ${Else}
    StrCpy $ParaTodos 0
  ${EndIf}
  ${IfNot} ${Silent}
    MessageBox MB_ICONQUESTION|MB_YESNO "¿Quitar Pontexa de $INSTDIR?$\r$\n$\r$\nSolo se quitan los archivos de Pontexa; Mirvane y sus archivos se quedan." IDYES +2
    Quit
  ${EndIf}
  ${If} $ParaTodos == 1
  ${AndIf} $Administrador != 1
    StrCpy $0 ""
    ${If} ${Silent}
      StrCpy $0 "/S"
    ${EndIf}
    !insertmacro REPETIR_COMO_ADMINISTRADOR
    ${If} ${Errors}
      MessageBox MB_ICONEXCLAMATION|MB_OK "Pontexa se instaló para todos los usuarios: quitarlo necesita permisos de administrador, y no se han concedido." /SD IDOK
      SetErrorLevel 5
    ${EndIf}
    Quit
  ${EndIf}
FunctionEnd

Section "Desinstalar"
  ${If} $ParaTodos == 1
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
  ; Out of the folder first; a copy left in the temporary folder goes when
  ; Windows next starts, or with the temporary files.
  GetTempFileName $1
  Delete "$1"
  Rename "$EXEPATH" "$1"
  Delete /REBOOTOK "$1"

  Delete "$INSTDIR\Pontexa.exe"
  Delete "$INSTDIR\pontexa-cli.exe"
  Delete "$INSTDIR\SAGA.chm"
  Delete "$INSTDIR\LÉAME.txt"
  Delete "$INSTDIR\${DESINSTALADOR}"
  !insertmacro AYUDA_QUITAR "$INSTDIR\ayuda"
  RMDir "$INSTDIR\ayuda"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${ACCESO}"
  DeleteRegKey SHCTX "${CLAVE_DESINSTALAR}"
  SetAutoClose true
SectionEnd
