// The built SAGA.chm: a valid compiled HTML help file (ITSF header, ITSP
// directory) holding every page of ayuda/ unchanged, with context 1 mapped to
// the main page. The directory is read here; the compressed content through
// an independent reader, extract_chmLib (Debian's libchm-bin).

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/utf8_path.h"
#include "text/cp1252.h"
#include "transferencia/copias.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;
using pontexa::test_support::ReadBytes;

namespace {

struct Entrada {
  std::uint64_t seccion = 0;
  std::uint64_t desplazamiento = 0;
  std::uint64_t longitud = 0;
};

std::uint32_t Le32(const std::string& datos, std::size_t en) {
  if (en + 4 > datos.size()) throw std::out_of_range("lectura fuera del archivo");
  std::uint32_t valor = 0;
  for (int i = 3; i >= 0; --i) valor = (valor << 8) | static_cast<unsigned char>(datos[en + i]);
  return valor;
}

std::uint64_t Le64(const std::string& datos, std::size_t en) {
  return Le32(datos, en) | (static_cast<std::uint64_t>(Le32(datos, en + 4)) << 32);
}

// The CHM's variable-length integers: 7 bits a byte, high bit "more follows".
std::uint64_t Encint(const std::string& datos, std::size_t& en, std::size_t fin) {
  std::uint64_t valor = 0;
  for (int bytes = 0; bytes < 10; ++bytes) {
    if (en >= fin) throw std::out_of_range("ENCINT fuera del bloque");
    const auto byte = static_cast<unsigned char>(datos[en++]);
    valor = (valor << 7) | (byte & 0x7F);
    if (byte < 0x80) return valor;
  }
  throw std::runtime_error("ENCINT demasiado largo");
}

struct Chm {
  std::string datos;
  std::uint64_t inicioContenido = 0;  // of section 0, the uncompressed one
  std::map<std::string, Entrada> directorio;

  std::string Seccion0(const std::string& nombre) const {
    const Entrada& e = directorio.at(nombre);
    EXPECT_EQ(e.seccion, 0u) << nombre;
    return datos.substr(inicioContenido + e.desplazamiento, e.longitud);
  }
};

Chm Leer(const fs::path& archivo) {
  Chm chm;
  chm.datos = ReadBytes(archivo);
  const std::string& d = chm.datos;
  if (d.compare(0, 4, "ITSF") != 0) throw std::runtime_error("falta la cabecera ITSF");
  const std::uint32_t version = Le32(d, 4);
  if (version != 3) throw std::runtime_error("versión ITSF inesperada");
  const std::uint64_t inicioDirectorio = Le64(d, 0x48);
  const std::uint64_t longitudDirectorio = Le64(d, 0x50);
  chm.inicioContenido = Le64(d, 0x58);
  if (inicioDirectorio + longitudDirectorio > d.size() || chm.inicioContenido > d.size())
    throw std::runtime_error("las secciones de cabecera salen del archivo");
  if (d.compare(inicioDirectorio, 4, "ITSP") != 0) throw std::runtime_error("falta el directorio ITSP");
  const std::uint32_t cabecera = Le32(d, inicioDirectorio + 8);
  const std::uint32_t bloque = Le32(d, inicioDirectorio + 0x10);
  const std::uint32_t bloques = Le32(d, inicioDirectorio + 0x2C);
  if (cabecera + static_cast<std::uint64_t>(bloque) * bloques > longitudDirectorio)
    throw std::runtime_error("los bloques del directorio salen de él");
  for (std::uint32_t n = 0; n < bloques; ++n) {
    const std::size_t inicio = inicioDirectorio + cabecera + static_cast<std::size_t>(n) * bloque;
    if (d.compare(inicio, 4, "PMGL") != 0) continue;  // index blocks (PMGI) repeat names
    const std::uint32_t libre = Le32(d, inicio + 4);
    if (libre > bloque) throw std::runtime_error("bloque PMGL con más espacio libre que tamaño");
    const std::size_t fin = inicio + bloque - libre;
    std::size_t en = inicio + 0x14;
    while (en < fin) {
      const std::uint64_t largo = Encint(d, en, fin);
      if (en + largo > fin) throw std::runtime_error("nombre fuera del bloque");
      std::string nombre = d.substr(en, largo);
      en += largo;
      Entrada e;
      e.seccion = Encint(d, en, fin);
      e.desplazamiento = Encint(d, en, fin);
      e.longitud = Encint(d, en, fin);
      if (e.seccion == 0 && chm.inicioContenido + e.desplazamiento + e.longitud > d.size())
        throw std::runtime_error("'" + nombre + "' sale del archivo");
      chm.directorio.emplace(std::move(nombre), e);
    }
  }
  return chm;
}

std::vector<std::string> Paginas() {
  std::vector<std::string> paginas;
  std::stringstream lista(PONTEXA_AYUDA_PAGINAS);
  for (std::string pagina; std::getline(lista, pagina, ',');) paginas.push_back(pagina);
  return paginas;
}

fs::path ArchivoChm() { return pontexa::platform::PathFromUtf8(PONTEXA_AYUDA_CHM); }

class ChmConstruido : public ::testing::Test {
 protected:
  void SetUp() override { chm_ = Leer(ArchivoChm()); }
  Chm chm_;
};

TEST_F(ChmConstruido, DirectorioConCadaPaginaYLosArchivosDelVisor) {
  ASSERT_FALSE(Paginas().empty());
  for (const std::string& pagina : Paginas()) {
    ASSERT_TRUE(chm_.directorio.count("/" + pagina)) << pagina;
    EXPECT_EQ(chm_.directorio.at("/" + pagina).longitud,
              fs::file_size(pontexa::test_support::SourceDir() / "ayuda" / pagina))
        << pagina;
  }
  // What the viewer needs to show contents, index and topics.
  for (const char* interno : {"/contenido.hhc", "/indice.hhk", "/#SYSTEM", "/#TOPICS", "/#URLTBL", "/#URLSTR",
                              "/#STRINGS", "/#IVB", "::DataSpace/Storage/MSCompressed/Content"}) {
    EXPECT_TRUE(chm_.directorio.count(interno)) << interno;
  }
  // No page that the contents file names is missing.
  const std::string contenido = ReadBytes(pontexa::test_support::SourceDir() / "ayuda" / "contenido.hhc");
  for (std::size_t en = contenido.find("\"Local\" value=\""); en != std::string::npos;
       en = contenido.find("\"Local\" value=\"", en + 1)) {
    const std::size_t inicio = en + 15;
    const std::string pagina = contenido.substr(inicio, contenido.find('"', inicio) - inicio);
    EXPECT_TRUE(chm_.directorio.count("/" + pagina)) << pagina;
  }
}

TEST_F(ChmConstruido, ElContextoUnoLlevaALaPaginaPrincipal) {
  // #IVB: its size in bytes, then pairs (context number, offset of the
  // topic's name in #STRINGS).
  ASSERT_TRUE(chm_.directorio.count("/#IVB"));
  const std::string ivb = chm_.Seccion0("/#IVB");
  ASSERT_EQ(ivb.size(), 12u);
  EXPECT_EQ(Le32(ivb, 0), 8u);
  EXPECT_EQ(Le32(ivb, 4), 1u);
  const std::uint32_t nombre = Le32(ivb, 8);

  const std::optional<std::filesystem::path> extraer = pontexa::test_support::FindProgram("extract_chmLib");
  if (!extraer) GTEST_SKIP() << "extract_chmLib (libchm-bin) is not installed";
  pontexa::test_support::TempFolder carpeta;
  const pontexa::test_support::ProcessResult extraido = pontexa::test_support::RunProcess(
      {pontexa::platform::Utf8(*extraer), pontexa::platform::Utf8(ArchivoChm()), pontexa::platform::Utf8(carpeta / "x")});
  ASSERT_EQ(extraido.exitCode, 0) << extraido.err;
  const std::string cadenas = ReadBytes(carpeta / "x" / "#STRINGS");
  ASSERT_LT(nombre, cadenas.size());
  EXPECT_EQ(std::string(cadenas.c_str() + nombre), "index.htm");
  // And the reader finds the pages byte for byte as written.
  for (const std::string& pagina : Paginas()) {
    EXPECT_EQ(ReadBytes(carpeta / "x" / pagina), ReadBytes(pontexa::test_support::SourceDir() / "ayuda" / pagina))
        << pagina;
  }
}

TEST(Chm, UnArchivoQueNoEsChmSeRechaza) {
  pontexa::test_support::TempFolder carpeta;
  pontexa::test_support::WriteBytes(carpeta / "falso.chm", "ITSF\x03");
  EXPECT_THROW(Leer(carpeta / "falso.chm"), std::exception);
  pontexa::test_support::WriteBytes(carpeta / "html.chm", "<html></html>");
  EXPECT_THROW(Leer(carpeta / "html.chm"), std::exception);
}

}  // namespace

namespace {

std::string Fuente(const std::string& archivo) {
  return ReadBytes(pontexa::test_support::SourceDir() / "ayuda" / archivo);
}

// Every link of every page lands on a page the help holds.
TEST_F(ChmConstruido, CadaEnlaceLlevaAUnaPaginaDeLaAyuda) {
  for (const std::string& pagina : Paginas()) {
    if (pagina.size() < 4 || pagina.substr(pagina.size() - 4) != ".htm") continue;
    const std::string html = Fuente(pagina);
    for (std::size_t en = html.find("href=\""); en != std::string::npos; en = html.find("href=\"", en + 1)) {
      const std::size_t inicio = en + 6;
      const std::string destino = html.substr(inicio, html.find('"', inicio) - inicio);
      if (destino.find(':') != std::string::npos) continue;  // another site
      EXPECT_TRUE(chm_.directorio.count("/" + destino.substr(0, destino.find('#')))) << pagina << " -> " << destino;
    }
  }
}

// The page on going back to the data a transfer replaced, for a user who
// never opens a console: in Windows-1252 as the others, reached from the
// contents, the index, the start page and every page that tells of a
// transfer's end.
TEST(Ayuda, RecuperarLosDatosAnterioresSeAlcanzaDesdeDondeSeHablaDeTransferir) {
  const std::string pagina = Fuente("recuperar.htm");
  EXPECT_NE(pagina.find("charset=windows-1252"), std::string::npos);
  EXPECT_NE(pagina.find("<title>Recuperar los datos anteriores</title>"), std::string::npos);
  EXPECT_NE(pagina.find("Volver atr\xE1s a mano"), std::string::npos);  // "á" in Windows-1252
  EXPECT_NE(pagina.find("pontexa-cli.exe\" deshacer"), std::string::npos);
  for (const char* archivo : {"contenido.hhc", "indice.hhk", "index.htm", "exportar.htm", "importar.htm",
                              "mensajes.htm", "SAGA.hhp"}) {
    EXPECT_NE(Fuente(archivo).find("recuperar.htm"), std::string::npos) << archivo;
  }
}

// What a person reads of a help file: the text between its tags and the
// values of its attributes (the contents' and the index's entries are
// values), with the character references an HTML reader resolves.
std::string LoQueSeLee(const std::string& html) {
  std::string leido;
  bool enEtiqueta = false;
  for (std::size_t i = 0; i < html.size(); ++i) {
    const char c = html[i];
    if (!enEtiqueta && c == '<') {
      enEtiqueta = true;
      leido += ' ';
    } else if (enEtiqueta && c == '>') {
      enEtiqueta = false;
      leido += ' ';
    } else if (enEtiqueta && html.compare(i, 7, "value=\"") == 0) {
      const std::size_t fin = html.find('"', i + 7);
      leido += ' ' + html.substr(i + 7, fin - i - 7) + ' ';
      i = fin;
    } else if (!enEtiqueta) {
      leido += c;
    }
  }
  for (const auto& [referencia, caracter] : {std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"}, std::pair{"&quot;", "\""},
                                              std::pair{"&#38;", "&"}, std::pair{"&amp;", "&"}}) {
    for (std::size_t en = leido.find(referencia); en != std::string::npos; en = leido.find(referencia, en + 1)) {
      leido.replace(en, std::string(referencia).size(), caracter);
    }
  }
  return leido;
}

// The controls' accelerator marks are the toolkits' business: a help that
// names "&Salir" shows an ampersand no button has.
TEST(Ayuda, NingunTextoMuestraUnaMarcaDeTeclaRapida) {
  std::vector<std::string> archivos = {"contenido.hhc", "indice.hhk"};
  for (const std::string& pagina : Paginas()) {
    if (pagina.size() > 4 && pagina.substr(pagina.size() - 4) == ".htm") archivos.push_back(pagina);
  }
  for (const std::string& archivo : archivos) {
    const std::string leido = LoQueSeLee(Fuente(archivo));
    for (std::size_t en = leido.find('&'); en != std::string::npos; en = leido.find('&', en + 1)) {
      const auto siguiente = static_cast<unsigned char>(en + 1 < leido.size() ? leido[en + 1] : ' ');
      // A letter, an accented one of Windows-1252 included.
      const bool letra = std::isalpha(siguiente) != 0 || siguiente >= 0xC0;
      EXPECT_FALSE(letra) << archivo << ": \"" << leido.substr(en, 20) << "\"";
    }
  }
  EXPECT_EQ(LoQueSeLee("<b>&amp;Salir</b>").find("&S"), 2u);  // what the check is for
}

// The installer's folder for Pontexa, as its script names it.
std::string CarpetaDelInstalador() {
  const std::string guion = ReadBytes(pontexa::test_support::SourceDir() / "packaging" / "windows" / "pontexa.nsi");
  const std::size_t en = guion.find("\nInstallDir \"");
  if (en == std::string::npos) return {};
  const std::size_t inicio = en + 13;
  return guion.substr(inicio, guion.find('"', inicio) - inicio);
}

// Windows' console finds no pontexa-cli on its PATH, and "cd C:\..." from
// another drive changes nothing: where the help shows the way back with it,
// it shows the program where the installer puts it, quoted, and "cd /d".
TEST(Ayuda, LaConsolaDeWindowsVaConLaRutaDelInstaladorYCdBarraD) {
  const std::string carpeta = CarpetaDelInstalador();
  ASSERT_FALSE(carpeta.empty());
  const std::string programa = "\"" + carpeta + "\\pontexa-cli.exe\"";
  for (const char* archivo : {"recuperar.htm", "pontexa-cli.htm"}) {
    const std::string pagina = Fuente(archivo);
    for (const char* orden : {" historial", " deshacer"}) {
      EXPECT_NE(pagina.find(programa + orden), std::string::npos) << archivo << ": " << programa << orden;
    }
    EXPECT_NE(pagina.find("cd /d \"" + carpeta + "\""), std::string::npos) << archivo;
  }
  for (const std::string& pagina : Paginas()) {
    const std::string leido = LoQueSeLee(Fuente(pagina));
    for (std::size_t en = leido.find("cd "); en != std::string::npos; en = leido.find("cd ", en + 1)) {
      if (en > 0 && std::isalpha(static_cast<unsigned char>(leido[en - 1]))) continue;  // "...cd " of a word
      const std::string siguiente = leido.substr(en + 3, 3);
      // A drive letter or a quoted path after "cd " wants /d.
      if (siguiente.size() == 3 && (siguiente[0] == '"' || siguiente[1] == ':')) {
        ADD_FAILURE() << pagina << ": \"" << leido.substr(en, 30) << "\"";
      }
    }
  }
}

// The copies in the school's words, where a school looks: the help page on
// going back and the LÉAME.txt that the installer puts beside the program.
// Both say where the copies are kept, what is kept and for how long (the
// program's own figures), how to reach the window "Datos anteriores" (its
// button, the Start menu's entry), what "Deshacer" and "Deshacer de todos
// modos" do, and `historial` and `deshacer`.
TEST(Ayuda, LasCopiasLaVentanaYHistorialDeshacerEnLaAyudaYElLeame) {
  namespace pt = pontexa::transferencia;
  const std::string veinte = std::to_string(pt::kCopiasGuardadas), treinta = std::to_string(pt::kDiasGuardados),
                    limite = std::to_string(pt::kLimiteDeCopias >> 30) + " GB";
  struct Documento {
    const char* nombre;
    std::string texto;  // UTF-8, as read
  };
  const Documento documentos[] = {
      {"recuperar.htm", pontexa::text::AnsiToUtf8(LoQueSeLee(Fuente("recuperar.htm")))},
      {"LÉAME.txt", ReadBytes(pontexa::test_support::SourceDir() / "packaging" / "windows" / "LEAME.txt")}};
  for (const Documento& documento : documentos) {
    SCOPED_TRACE(documento.nombre);
    std::string texto = documento.texto;
    // Words, whatever the lines and the markup between them.
    for (char& c : texto) {
      if (c == '\n' || c == '\r') c = ' ';
    }
    for (std::size_t en = texto.find("  "); en != std::string::npos; en = texto.find("  ", en)) texto.erase(en, 1);
    for (const std::string& parte :
         {std::string("%LOCALAPPDATA%\\Pontexa\\copias"), veinte + " últimas transferencias terminadas",
          "últimos " + treinta + " días", limite, std::string("Datos anteriores"),
          std::string("Pontexa - Datos anteriores"), std::string("Deshacer de todos modos"),
          std::string("Vuelta atrás"), std::string("historial"), std::string("deshacer")}) {
      EXPECT_NE(texto.find(parte), std::string::npos) << parte;
    }
  }
  // The help's index leads to the window by its name.
  EXPECT_NE(Fuente("indice.hhk").find("\"Datos anteriores\""), std::string::npos);
}

}  // namespace
