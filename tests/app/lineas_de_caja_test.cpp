// A message box's lines, broken by the program at blanks only: a quoted
// path stays whole on one line, however long, with its blanks; nothing else
// of the text changes.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/lineas_de_caja.h"

using pontexa::app::PartirEnLineas;

namespace {

std::vector<std::string> Lineas(const std::string& texto) {
  std::vector<std::string> lineas;
  std::istringstream entrada(texto);
  for (std::string linea; std::getline(entrada, linea);) lineas.push_back(linea);
  return lineas;
}

std::size_t Caracteres(const std::string& texto) {
  std::size_t n = 0;
  for (const char c : texto) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

struct Caso {
  const char* nombre;
  std::string texto;
  std::size_t columnas;
  std::vector<std::string> enteros;  // each on one line, whole
};

class PartidoEnLineas : public ::testing::TestWithParam<Caso> {};

TEST_P(PartidoEnLineas, BreaksAtBlanksOnlyAndKeepsEveryQuotedNameWhole) {
  const Caso& caso = GetParam();
  const std::string partido = PartirEnLineas(caso.texto, caso.columnas);
  // Only blanks became line ends: the words are the text's.
  std::string unido = partido;
  for (char& c : unido) {
    if (c == '\n') c = ' ';
  }
  std::string original = caso.texto;
  for (char& c : original) {
    if (c == '\n') c = ' ';
  }
  EXPECT_EQ(unido, original) << partido;
  for (const std::string& linea : Lineas(partido)) {
    // Longer than a line only as one word that has no room to break.
    if (Caracteres(linea) > caso.columnas) {
      bool entero = false;
      for (const std::string& nombre : caso.enteros) entero |= linea.find(nombre) != std::string::npos;
      EXPECT_TRUE(entero) << "'" << linea << "' in\n" << partido;
    }
  }
  for (const std::string& nombre : caso.enteros) {
    bool enUna = false;
    for (const std::string& linea : Lineas(partido)) enUna |= linea.find(nombre) != std::string::npos;
    EXPECT_TRUE(enUna) << nombre << " is broken in\n" << partido;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Textos, PartidoEnLineas,
    ::testing::Values(
        // The box that broke "'C:" / "\QORDA'".
        Caso{"CarpetaDeIntercambio",
             "No se pueden crear archivos en la carpeta de intercambio 'C:\\QORDA': no se podrían escribir las tablas. "
             "No se ha cambiado nada.",
             60,
             {"'C:\\QORDA':"}},
        Caso{"RutaConBlancos",
             "No hay ningún programa que muestre la ayuda: instale un navegador. La ayuda está en "
             "'C:\\Archivos de programa (x86)\\Mirvane\\ayuda\\index.htm'",
             70,
             {"'C:\\Archivos de programa (x86)\\Mirvane\\ayuda\\index.htm'"}},
        Caso{"RutaMasLargaQueUnaLinea",
             "El archivo '/home/secretaria/Documentos/Horarios del curso 2025-2026/exportaciones de SAGA/instituto.xml' "
             "está dañado o incompleto (quizá se cortó al copiarlo): no es un XML válido en la línea 120, columna 14",
             40,
             {"'/home/secretaria/Documentos/Horarios del curso 2025-2026/exportaciones de SAGA/instituto.xml'"}},
        Caso{"ApostrofoDentroDeLaRuta",
             "No se puede guardar 'C:\\Users\\O'Brien\\Mis documentos\\saga.xml': el archivo es de solo lectura", 30,
             {"'C:\\Users\\O'Brien\\Mis documentos\\saga.xml':"}},
        Caso{"DosRutas",
             "Las tablas de la carpeta de intercambio 'C:\\QORDA' no son del centro del archivo de SAGA "
             "'D:\\Centro nuevo\\saga.xml': ninguno de los grupos está en él",
             50,
             {"'C:\\QORDA'", "'D:\\Centro nuevo\\saga.xml':"}},
        Caso{"SusPropiasLineas", "Primera línea\nsegunda, bastante más larga que la anterior, en 'C:\\QORDA'", 30,
             {"'C:\\QORDA'"}},
        // A quote that never closes names nothing: blanks break as usual.
        Caso{"ComillaSinCerrar", "El valor 'abc de unos cuantos caracteres con blancos, sin cerrar nunca", 20, {}},
        Caso{"Acentos", "áéíóú ñññ áéíóú ñññ áéíóú", 9, {}}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(PartirEnLineas, ShortTextsAndTheirOwnLineEndsStayAsTheyAre) {
  EXPECT_EQ(PartirEnLineas("No existe archivo"), "No existe archivo");
  EXPECT_EQ(PartirEnLineas("Proceso finalizado\n\nDetalles"), "Proceso finalizado\n\nDetalles");
  EXPECT_EQ(PartirEnLineas(""), "");
  // Accented letters count once: eleven characters, not sixteen bytes.
  EXPECT_EQ(PartirEnLineas("áéíóú ñññ", 9), "áéíóú ñññ");
  EXPECT_EQ(PartirEnLineas("áéíóú ñññ", 8), "áéíóú\nñññ");
}

}  // namespace
