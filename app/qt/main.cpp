// pontexa: the dialog that moves data between SAGA and Mirvane (Qt view).
//
//   pontexa                       interactive
//   pontexa exportar|importar HWND automated, docked into Mirvane's window
//                                 HWND (hexadecimal, no prefix)

#include "app/qt/programa.h"

int main(int argc, char** argv) { return pontexa::app::EjecutarPrograma(argc, argv); }
