// The inputs section: one input per placed row of SOLUC (DIA not 0), in record
// order, numbered input1, input2, ... without gaps. Each names its day, its
// interval, the activity of its subject, and its group, teacher and room by
// the SAGA id found for their codes (or the code itself when no row has it).
//
// Every lookup keeps the first-match result of a walk from the first row; the
// tables answer through Locate, and each distinct code is looked up once.

#include <optional>
#include <string>
#include <vector>

#include "import/detail/importador_core.h"
#include "import/detail/reglas.h"
#include "tables/text_index.h"
#include "text/cp1252.h"

namespace pontexa::importacion {

namespace {

constexpr std::size_t kAvisoCada = 8192;

// A code's SAGA id: IDSAGA of the first row whose `campoCodigo` equals the
// code, else the code itself.
class Traductor {
 public:
  Traductor(tables::Table& tabla, std::string_view campoCodigo)
      : tabla_(tabla), campoCodigo_(campoCodigo), idSaga_(tabla.FieldByName("IDSAGA")) {}

  const std::string& Clave(const std::string& codigo) { return claves_[Numero(codigo)]; }
  // Whether some row carries the code (else Clave gives the code itself).
  bool Conocido(const std::string& codigo) { return conocidos_[Numero(codigo)]; }

 private:
  tables::Table& tabla_;
  std::string_view campoCodigo_;
  tables::Field idSaga_;
  std::size_t Numero(const std::string& codigo) {
    const std::size_t numero = codigos_.Number(codigo);
    if (numero == claves_.size()) {
      const bool encontrado = tabla_.Locate(campoCodigo_, codigo);
      claves_.push_back(encontrado ? idSaga_.AsString() : codigo);
      conocidos_.push_back(encontrado);
    }
    return numero;
  }

  tables::TextIndex codigos_;             // codes asked for so far
  std::vector<std::string> claves_;  // by code number
  std::vector<bool> conocidos_;      // by code number
};

// A subject code's activity id: the code's key (its SAGA id when a subject row
// has that code) is matched against the subject keys of the activities with
// letter case ignored; the first activity with an equal key wins.
class BuscadorActividades {
 public:
  BuscadorActividades(tables::Table& asignaturas, const std::vector<std::string>& listaActividades,
                      const std::vector<std::string>& listaAsignaturas)
      : claves_(asignaturas, "COD"), listaActividades_(listaActividades) {
    for (std::size_t i = 0; i < listaAsignaturas.size(); ++i) {
      if (clavesActividad_.Number(text::CaseInsensitiveKey(listaAsignaturas[i])) == primeraPosicion_.size()) {
        primeraPosicion_.push_back(i);
      }
    }
  }

  // The position in the working lists of the subject code's activity, or
  // nothing when no activity has its key. Every code that is a COD of
  // ASIGNOMT has one (the activities are made from those rows), so nothing
  // means the code is missing from ASIGNOMT.
  std::optional<std::size_t> Posicion(const std::string& asignatura) {
    const std::size_t numero = asignaturas_.Number(asignatura);
    if (numero == posiciones_.size()) {
      const auto clave = clavesActividad_.Find(text::CaseInsensitiveKey(claves_.Clave(asignatura)));
      posiciones_.push_back(clave ? primeraPosicion_[*clave] : kNinguna);
    }
    if (posiciones_[numero] == kNinguna) return std::nullopt;
    return posiciones_[numero];
  }
  const std::string& Actividad(std::size_t posicion) const { return listaActividades_[posicion]; }
  bool CodigoConocido(const std::string& asignatura) { return claves_.Conocido(asignatura); }

 private:
  static constexpr std::size_t kNinguna = static_cast<std::size_t>(-1);

  Traductor claves_;
  const std::vector<std::string>& listaActividades_;
  tables::TextIndex clavesActividad_;             // subject keys, letter case folded
  std::vector<std::size_t> primeraPosicion_;  // by key number: first position in the lists
  tables::TextIndex asignaturas_;                  // subject codes asked for so far
  std::vector<std::size_t> posiciones_;       // by code number
};

// A code SOLUC gives for a group, a teacher or a room, and the table that
// turns it into a SAGA id.
struct Implicado {
  Implicado(tables::Table& soluc, std::string_view campoSoluc, tables::Table& tabla)
      : campo(campoSoluc), valor(soluc.FieldByName(campoSoluc)), tabla(tabla.Name()), claves(tabla, "ABREV") {}

  std::string_view campo;  // of SOLUC
  tables::Field valor;
  std::string_view tabla;
  Traductor claves;
};

std::string Numero(std::size_t n) { return text::FormatInteger(static_cast<std::int64_t>(n)); }

// The input and its attributes; CerrarEntrada writes its group, member and
// location after their lookups.
void AbrirEntrada(saga::SectionWriter& seccion, std::size_t numero, const std::string& dia,
                  const std::string& intervalo, const std::string& actividad) {
  seccion.Open("input");
  seccion.Attribute("id", "input" + Numero(numero));
  seccion.Attribute("day", dia);
  seccion.Attribute("interval", intervalo);
  seccion.Attribute("activity", actividad);
}

// One container holding one item, whose id is written only when not empty.
// Three of them for every input: inline, so the call costs nothing.
inline void EscribirUno(saga::SectionWriter& seccion, std::string_view contenedor, std::string_view elemento,
                        const std::string& clave) {
  seccion.Open(contenedor);
  seccion.Open(elemento);
  if (!clave.empty()) seccion.Attribute("id", clave);
  seccion.Close();
  seccion.Close();
}

void CerrarEntrada(saga::SectionWriter& seccion, const std::string& grupo, const std::string& profesor,
                   const std::string& lugar) {
  EscribirUno(seccion, "groups", "group", grupo);
  EscribirUno(seccion, "members", "member", profesor);
  EscribirUno(seccion, "locations", "location", lugar);
  seccion.Close();  // input
}

}  // namespace

// The inputs' state from row to row, and the steps of one row: read it, look
// up its activity and the keys of its codes, tell the observer what does not
// fit, write the input.
class Importador::Entradas {
 public:
  explicit Entradas(Importador& importador)
      : importador_(importador),
        soluc_(importador.wwTableSoluc),
        actividades_(importador.wwTableNomAsg, importador.ListaActividades, importador.ListaAsignaturas),
        grupo_(soluc_, "CODGRUPO", importador.wwTableGrupos),
        profesor_(soluc_, "PROF", importador.wwTableProfesor),
        aula_(soluc_, "AULA", importador.wwTableAulas),
        dia_(soluc_.FieldByName("DIA")),
        hora_(soluc_.FieldByName("HORA")),
        sesiones_(soluc_.FieldByName("SESIONES")),
        asignatura_(soluc_.FieldByName("ASIG")) {}

  // The row SOLUC stands at: its input when it is placed (DIA not 0).
  void EscribirFila() {
    if (dia_.AsInteger() == 0) {
      ++importador_.resumen_.sinColocar;
      return;
    }
    // Read in the order the input's attributes take them, so a value that
    // does not convert is the error it was.
    const std::string dia = dia_.AsString();
    const std::string intervalo =
        TextoIntervalo(hora_.AsFloat(), sesiones_.AsFloat(), importador_.ajustes_.decimalSeparator);
    if (importador_.resumen_.dias == 0 && !sinDiasDicho_) FallarSinDias();
    const std::string asignatura = asignatura_.AsString();
    const std::optional<std::size_t> posicion = BuscarActividad(asignatura);
    if (Observando() && !IntervaloDefinido(dia, intervalo)) AvisarIntervaloNoDefinido(dia, intervalo);

    static const std::string kSinActividad;  // only a dry run goes on without one
    AbrirEntrada(importador_.seccion_, ++escritas_, dia, intervalo,
                 posicion ? actividades_.Actividad(*posicion) : kSinActividad);
    const std::string& grupo = Clave(grupo_);
    const std::string& profesor = Clave(profesor_);
    const std::string& lugar = Clave(aula_);
    CerrarEntrada(importador_.seccion_, grupo, profesor, lugar);
    if (importador_.firmas_) {
      importador_.firmas_->push_back(FirmaDeEntrada(
          dia, intervalo, posicion ? importador_.ListaAsignaturas[*posicion] : asignatura, grupo, profesor, lugar));
    }
  }

  std::size_t Escritas() const { return escritas_; }

 private:
  bool Observando() const { return importador_.observador_ != nullptr; }

  // Tables exported again and not solved since: writing this would replace
  // the school's timetable by one without days. Said at the first placed row.
  void FallarSinDias() {
    sinDiasDicho_ = true;
    importador_.Fallar(
        ImportError("DIASHORAST no define ningún día y SOLUC coloca sesiones (la primera en su registro " +
                    Numero(soluc_.RecordNumber()) +
                    "): resuelva el horario en Mirvane antes de importar"),
        "sin_dias", {DatoTexto("tabla", "DIASHORAST"), DatoNumero("registro", soluc_.RecordNumber())});
  }

  // The position of the subject's activity in the working lists. A subject
  // without one stops the import (a dry run goes on without activity); a
  // code ASIGNOMT lacks that is still the key of an activity is told.
  std::optional<std::size_t> BuscarActividad(const std::string& asignatura) {
    const std::optional<std::size_t> posicion = actividades_.Posicion(asignatura);
    if (!posicion) {
      FallarSinActividad(asignatura);
    } else if (Observando() && !actividades_.CodigoConocido(asignatura)) {
      AvisarCodigoDesconocido("ASIGNOMT", "ASIG", asignatura);
    }
    return posicion;
  }

  void FallarSinActividad(const std::string& asignatura) {
    importador_.Fallar(pontexa::Error("El registro " + Numero(soluc_.RecordNumber()) + " de " + soluc_.Name() +
                                      " tiene la asignatura '" + text::AnsiToUtf8(asignatura) + "', que no está en " +
                                      importador_.wwTableNomAsg.Name()),
                       "asignatura_sin_actividad",
                       {DatoTexto("tabla", "SOLUC"), DatoTexto("campo", "ASIG"),
                        DatoNumero("registro", soluc_.RecordNumber()),
                        DatoTexto("valor", text::AnsiToUtf8(asignatura))});
  }

  bool IntervaloDefinido(const std::string& dia, const std::string& intervalo) const {
    return importador_.intervalosDefinidos_.contains(dia + "|" + intervalo);
  }

  void AvisarIntervaloNoDefinido(const std::string& dia, const std::string& intervalo) {
    importador_.Notificar("intervalo_no_definido",
                          "El registro " + Numero(soluc_.RecordNumber()) + " de SOLUC coloca una sesión el día " +
                              text::AnsiToUtf8(dia) + " en el intervalo " + text::AnsiToUtf8(intervalo) +
                              ", que DIASHORAST no define",
                          {DatoTexto("tabla", "SOLUC"), DatoNumero("registro", soluc_.RecordNumber()),
                           DatoTexto("dia", text::AnsiToUtf8(dia)),
                           DatoTexto("intervalo", text::AnsiToUtf8(intervalo))});
  }

  // The row's group, teacher or room code as its key; the observer hears of
  // a code its table lacks.
  const std::string& Clave(Implicado& implicado) {
    const std::string codigo = implicado.valor.AsString();
    if (Observando() && !codigo.empty() && !implicado.claves.Conocido(codigo))
      AvisarCodigoDesconocido(implicado.tabla, implicado.campo, codigo);
    return implicado.claves.Clave(codigo);
  }

  // A code of a placed row that its table lacks, written unchanged.
  void AvisarCodigoDesconocido(std::string_view tabla, std::string_view campo, const std::string& codigo) {
    importador_.Notificar("codigo_desconocido",
                          "El registro " + Numero(soluc_.RecordNumber()) + " de SOLUC tiene " + std::string(campo) +
                              " '" + text::AnsiToUtf8(codigo) + "', que no está en " + std::string(tabla) +
                              ": se escribe tal cual en SAGA en lugar de un id de SAGA",
                          {DatoTexto("tabla", std::string(tabla)), DatoTexto("campo", std::string(campo)),
                           DatoNumero("registro", soluc_.RecordNumber()),
                           DatoTexto("valor", text::AnsiToUtf8(codigo))});
  }

  Importador& importador_;
  tables::Table& soluc_;
  BuscadorActividades actividades_;
  Implicado grupo_, profesor_, aula_;
  const tables::Field dia_, hora_, sesiones_, asignatura_;
  std::size_t escritas_ = 0;
  bool sinDiasDicho_ = false;
};

void Importador::EscribirEntradas() {
  seccion_.Open("inputs");
  Entradas entradas(*this);
  tables::Table& soluc = wwTableSoluc;
  const std::size_t total = soluc.RecordCount();
  std::size_t fila = 0;
  for (soluc.First(); !soluc.Eof(); soluc.Next()) {
    if (++fila % kAvisoCada == 0) InformarProgreso("inputs", fila, total);
    entradas.EscribirFila();
  }
  seccion_.Close();  // inputs
  resumen_.entradas = entradas.Escritas();
  InformarProgreso("inputs", total, total);
}

}  // namespace pontexa::importacion
