; What the installer and the uninstaller share: names, the registry key, and
; the rule that decides whether Pontexa is installed for every user of the
; computer (run as administrator) or for the current one.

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
; The Start-menu shortcut to the dialog (for running it by hand).
!define ACCESO "Pontexa.lnk"

Var Administrador  ; 1 when this process has an administrator's rights

!macro DETECTAR_ADMINISTRADOR
  ; UserInfo says "Admin" only for a token with the rights in force (an
  ; administrator's elevated process), not for one UAC has filtered.
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 == "Admin"
    StrCpy $Administrador 1
  ${Else}
    StrCpy $Administrador 0
  ${EndIf}
!macroend

; Starts this same program again with an administrator's rights (Windows
; asks the user) and waits for it. $0: its parameters. Sets the error flag
; when it could not be started (the user said no).
!macro REPETIR_COMO_ADMINISTRADOR
  ClearErrors
  ExecShellWait "runas" "$EXEPATH" "$0"
!macroend
