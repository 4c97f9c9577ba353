#pragma once

// pontexa_captura's walk through "Datos anteriores" (captura_datos_anteriores.cpp).

#include <string>
#include <vector>

// The arguments after "--datos-anteriores"; the QApplication exists.
int DatosAnterioresGuionado(const std::vector<std::string>& argumentos);
