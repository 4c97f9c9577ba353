#pragma once

// The help: the compiled help file "SAGA.chm" and the same Spanish pages as
// HTML files (ayuda/*.htm beside it). Which of them opens, and with what,
// depends on what the system can show: Windows' HTML Help viewer; a browser
// (under Wine, whose HTML Help shows blank pages, and on Linux, where CHM
// viewers may show the pages' raw source); a CHM viewer only where there is
// no browser. The choice is made here, toolkit-free; each view finds its
// system's means and opens (app/qt/ayuda_qt.cpp, app/win32/ayuda_win32.cpp).

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pontexa::app {

class Ayuda {
 public:
  virtual ~Ayuda() = default;
  virtual void Contenido() = 0;
  virtual void Tema(int contexto) = 0;
};

// The help file `junto` (beside the executable), else the one of the
// installed package, ../share/pontexa/ with the same name, as bin/ holds no
// data files; `junto` itself when neither exists.
std::filesystem::path UbicarAyuda(const std::filesystem::path& junto);

// The HTML page a request leads to, in the folder "ayuda" beside the help
// file: the topic of a context number, or with none the contents (the
// start page, which lists every page).
std::filesystem::path PaginaDeAyuda(const std::filesystem::path& archivoAyuda, std::optional<int> contexto);

// A means the system has of showing the help.
struct MedioDeAyuda {
  enum class Tipo {
    VisorAyudaHtml,  // Windows' HTML Help viewer, given the .chm
    Navegador,       // the system's browser, given a page
    VisorChm,        // a CHM viewer program, given the .chm
  };
  Tipo tipo;
  // The program to start (Linux: xdg-open, a CHM viewer); empty where the
  // system itself opens the file (Windows' shell, its HTML Help).
  std::filesystem::path programa;
  friend bool operator==(const MedioDeAyuda&, const MedioDeAyuda&) = default;
};

// What one request opens, and with what.
struct AperturaDeAyuda {
  MedioDeAyuda medio;
  std::filesystem::path archivo;  // the .chm, or the page
  std::optional<int> contexto;    // HTML Help's topic; none for the contents
  friend bool operator==(const AperturaDeAyuda&, const AperturaDeAyuda&) = default;
};

// How a message names a place of the help for the person who reads it:
// quoted, and under Wine with the Linux path beside it.
using NombrarLugar = std::function<std::string(const std::filesystem::path&)>;
std::string LugarCitado(const std::filesystem::path& lugar);

// The first of `medios` (in the system's order of preference) whose file
// exists. Throws pontexa::Error naming the help file when neither it nor its
// pages exist, or, when the system has no means, saying what to install and
// where the help is, so that it can be opened by hand.
AperturaDeAyuda ElegirApertura(const std::vector<MedioDeAyuda>& medios, const std::filesystem::path& archivoAyuda,
                               std::optional<int> contexto, const NombrarLugar& lugar = LugarCitado);

// Each system's part, defined by its view.
// The means of this system, in order of preference.
std::vector<MedioDeAyuda> MediosDelSistema();
// Opens as chosen; throws pontexa::Error in the system's words when it cannot.
void AbrirEnElSistema(const AperturaDeAyuda& apertura);

// How this system's messages name a place of the help (LugarCitado, or
// Wine's own), defined by its view.
std::string LugarEnElSistema(const std::filesystem::path& lugar);

// The help of "SAGA.chm": the table of contents ("F1 AYUDA") and topics by
// context number (F1). Either the help shows, or the error says where it is.
class AyudaHtml : public Ayuda {
 public:
  using Medios = std::function<std::vector<MedioDeAyuda>()>;
  using Abridor = std::function<void(const AperturaDeAyuda&)>;

  // The program passes MediosDelSistema, AbrirEnElSistema and
  // LugarEnElSistema; tests their own.
  AyudaHtml(std::filesystem::path archivo, Medios medios, Abridor abridor, NombrarLugar lugar = LugarCitado)
      : archivo_(std::move(archivo)), medios_(std::move(medios)), abridor_(std::move(abridor)), lugar_(std::move(lugar)) {}
  void Contenido() override { Abrir(std::nullopt); }
  void Tema(int contexto) override { Abrir(contexto); }

 private:
  void Abrir(std::optional<int> contexto);
  std::filesystem::path archivo_;
  Medios medios_;
  Abridor abridor_;
  NombrarLugar lugar_;
};

}  // namespace pontexa::app
