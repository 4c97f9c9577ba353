// Pontexa.exe: the dialog that moves data between SAGA and Mirvane (Win32 view).
//
//   Pontexa.exe                        interactive
//   Pontexa.exe exportar|importar HWND automated, docked into Mirvane's window
//                                      HWND (hexadecimal, no prefix)

#include "app/win32/programa.h"

// main, not WinMain, even for a window program: the command line comes the
// same way as the console program's, read again from the system as UTF-16.
int main(int argc, char** argv) { return pontexa::app::EjecutarPrograma(argc, argv); }
