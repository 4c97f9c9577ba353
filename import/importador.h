#pragma once

// The import: Mirvane's tables -> the time-tables section of the SAGA document.
// A whole transfer (checks, locks, load, save) is transferencia::Transferir;
// this layer builds the section into a loaded document.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "intercambio/avisos.h"
#include "platform/error.h"
#include "saga/document.h"
#include "text/numbers.h"

namespace pontexa::importacion {

using Progreso = std::function<void(std::string_view seccion, std::size_t hecho, std::size_t total)>;

struct ResumenImportacion {
  std::size_t dias = 0, intervalos = 0, grupos = 0, miembros = 0, actividades = 0, entradas = 0;
  std::size_t sinColocar = 0;  // rows of SOLUC with day 0
};

// Tables the import cannot turn into a timetable (no day defined while
// sessions are placed).
class ImportError : public pontexa::Error {
 public:
  using pontexa::Error::Error;
};

// Name of the document element's child the import writes (and replaces). A
// document loaded for an import leaves it out (saga::LoadOptions::
// withoutRootChildren): what it holds is replaced anyway.
inline constexpr std::string_view kSeccionHorarios = "time-tables";

// A row of GRUPOST, PROFT or ASIGNOMT that the new section names: its code
// and the SAGA id the section writes for it (Windows-1252).
struct Nombrado {
  std::string codigo, idSaga;
};

// What the new section names of the SAGA file, in table order: the groups
// and members it lists and the subjects of its activities.
struct NombradosEnLaSeccion {
  std::vector<Nombrado> grupos, profesores, asignaturas;
};

class Importador;

// One import into a loaded document, in its two halves. The caller holds the
// exchange folder's lock while it lives (the tables are read in Construir).
class Importacion {
 public:
  struct Opciones {
    Progreso progreso = {};
    // Hears what the section loses on the way (codes written unchanged, rows
    // that give nothing); the section is the same without one.
    Observador* observador = nullptr;
    // Keeps each new input's signature (FirmaDeEntrada), for Comparar.
    bool conFirmas = false;
    // Reads each table with shared access and lets it go at once (a dry
    // run: it never blocks a real transfer); else each is held for this
    // import alone while it reads.
    bool tablasCompartidas = false;
  };

  Importacion(saga::Document& documento, const std::filesystem::path& carpeta, const text::RegionalSettings& ajustes,
              Opciones opciones);
  ~Importacion();
  Importacion(const Importacion&) = delete;
  Importacion& operator=(const Importacion&) = delete;

  // Reads the tables and builds the new section aside. Only reads the
  // document, so another thread may read it meanwhile. Throws pontexa::Error.
  ResumenImportacion Construir();
  // After Construir: what the section names, and the inputs' signatures
  // (empty unless asked for).
  const NombradosEnLaSeccion& Nombrados() const;
  std::vector<std::uint64_t> TomarFirmas();
  // Puts the section in place of every time-tables child of the document
  // element. The document is changed in memory only.
  void Colocar();

 private:
  std::vector<std::uint64_t> firmas_;
  std::unique_ptr<Importador> importador_;
};

// How the new time-tables section differs from the file's: inputs compared by
// day, interval, subject, group, teacher and room, repeats counted.
struct CambiosHorario {
  std::size_t antes = 0, despues = 0, anadidas = 0, quitadas = 0;
};

// The signatures of the inputs of every time-tables section the document
// holds now (a document loaded whole, not for an import).
std::vector<std::uint64_t> FirmasDeLasEntradas(const saga::Document& documento);
CambiosHorario Comparar(std::vector<std::uint64_t> antes, std::vector<std::uint64_t> despues);

}  // namespace pontexa::importacion
