/*
 * Builds the lists a transfer's report is made of, and writes them. A Lista keeps, for the formats
 * asked, either its cases already written as JSON text in large pieces, or for each kind a count
 * and the first ten examples. Informe sends "codigo_cambiado" cases to one list, other warnings to
 * another, and errors to a third. ResumenJson turns the kept kinds and examples into a JSON
 * summary through the nlohmann library.
 */
#include "transferencia/informe.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "transferencia/titulos_de_avisos.h"

namespace pontexa::transferencia {
namespace {

using Json = nlohmann::ordered_json;

// Examples shown per kind in the text report; the count tells the rest.
constexpr std::size_t kEjemplosPorTipo = 10;
// The one kind that goes to the changed-codes list instead of the warnings.
constexpr std::string_view kCodigoCambiado = "codigo_cambiado";
// Bytes of JSON a piece holds before the next one starts.
constexpr std::size_t kTrozo = 1 << 18;

// A case as the JSON of a dry run lists it: its kind and message (unless
// the list leaves them out), then its fields, numbers as numbers.
void AnadirJsonAviso(std::string& out, const Aviso& aviso, bool conTipo) {
  out += '{';
  if (conTipo) {
    out += "\"tipo\": ";
    AnadirJson(out, aviso.tipo);
    out += ", \"mensaje\": ";
    AnadirJson(out, aviso.Mensaje());
  }
  // With the kind and message already written, the first field still needs its comma.
  bool primero = !conTipo;
  for (const Dato& dato : aviso.datos) {
    if (!primero) out += ", ";
    primero = false;
    AnadirJson(out, dato.clave);
    out += ": ";
    // A number's text goes in as written; AvisoComoJson below parses it instead.
    if (dato.esNumero) {
      out += dato.valor;
    } else {
      AnadirJson(out, dato.valor);
    }
  }
  out += '}';
}

Json AvisoComoJson(const Aviso& aviso, bool conTipo) {
  Json objeto = Json::object();
  if (conTipo) {
    objeto["tipo"] = aviso.tipo;
    objeto["mensaje"] = aviso.Mensaje();
  }
  for (const Dato& dato : aviso.datos) {
    Json& valor = objeto[std::string(dato.clave)];
    if (dato.esNumero) {
      // Parsed without exceptions: "12" becomes 12, while "1.2.3" is discarded and kept as the
      // string "1.2.3".
      valor = Json::parse(dato.valor, nullptr, false);
      if (valor.is_discarded()) valor = dato.valor;
    } else {
      valor = dato.valor;
    }
  }
  return objeto;
}

Json ListaComoJson(const Lista& lista) {
  Json tipos = Json::array();
  for (const Lista::Grupo& grupo : lista.Grupos()) {
    Json ejemplos = Json::array();
    for (const Aviso& ejemplo : grupo.ejemplos) ejemplos.push_back(AvisoComoJson(ejemplo, lista.ConTipo()));
    tipos.push_back(Json{{"tipo", grupo.tipo}, {"total", grupo.total}, {"ejemplos", std::move(ejemplos)}});
  }
  return Json{{"total", lista.Total()}, {"tipos", std::move(tipos)}};
}

}  // namespace

void AnadirJson(std::string& out, std::string_view texto) {
  // The library's escaping; bytes that are not UTF-8 (a Linux file name
  // may hold any) become U+FFFD, so the document stays JSON.
  out += Json(texto).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string ResumenJson(const Informe& informe) {
  const Json resumen{{"avisos", ListaComoJson(informe.Avisos())},
                     {"codigos_cambiados", ListaComoJson(informe.CodigosCambiados())}};
  return resumen.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

Lista::Lista(std::initializer_list<Formato> formatos, bool conTipo) : conTipo_(conTipo) {
  // Each format named sets its flag; with none named, only the total is kept.
  for (const Formato formato : formatos) (formato == Formato::Json ? json_ : texto_) = true;
}

void Lista::Anadir(const Aviso& aviso) {
  ++total_;
  if (json_) {
    // A new piece starts once the last holds 262144 bytes or more. The extra 1024 bytes reserved
    // let the entry that crosses that size fit, usually without regrowing.
    if (trozos_.empty() || trozos_.back().size() >= kTrozo) {
      trozos_.emplace_back();
      trozos_.back().reserve(kTrozo + 1024);
    }
    std::string& trozo = trozos_.back();
    // total_ already counts this case, so 1 means it is the first entry and takes no comma.
    trozo += total_ > 1 ? ",\n    " : "\n    ";
    AnadirJsonAviso(trozo, aviso, conTipo_);
  }
  if (!texto_) return;
  Grupo& grupo = GrupoDe(aviso.tipo);
  ++grupo.total;
  if (grupo.ejemplos.size() < kEjemplosPorTipo) grupo.ejemplos.push_back(aviso);
}

Lista::Grupo& Lista::GrupoDe(std::string_view tipo) {
  // A handful of kinds: found by a look along them.
  auto grupo = std::find_if(grupos_.begin(), grupos_.end(), [&](const Grupo& g) { return g.tipo == tipo; });
  // New kinds go at the end, which keeps them in the order they first came.
  if (grupo == grupos_.end()) grupo = grupos_.insert(grupos_.end(), Grupo{tipo, 0, {}});
  return *grupo;
}

void Lista::Contar(std::string_view tipo) {
  ++total_;
  if (texto_) ++GrupoDe(tipo).total;
}

bool Lista::Entero(std::string_view tipo) const {
  if (json_) return true;
  const auto grupo = std::find_if(grupos_.begin(), grupos_.end(), [&](const Grupo& g) { return g.tipo == tipo; });
  // False only once a kind has its ten examples. For example, with ten kept, the caller is told to
  // Contar the eleventh instead of building it.
  return grupo == grupos_.end() || grupo->ejemplos.size() < kEjemplosPorTipo;
}

void Lista::EscribirJson(const std::function<void(std::string_view)>& escribir) const {
  // Entries are four spaces in and the closing bracket two, as the pieces were written.
  if (total_ == 0) {
    escribir("[]");
    return;
  }
  escribir("[");
  for (const std::string& trozo : trozos_) escribir(trozo);
  escribir("\n  ]");
}

void Lista::EscribirJson(std::ostream& salida) const {
  EscribirJson([&](std::string_view texto) { salida << texto; });
}

void Lista::EscribirTexto(std::string_view titulo, std::ostream& salida) const {
  if (total_ == 0) return;
  salida << titulo << " (" << total_ << "):\n";
  EscribirGrupos(salida);
}

void Lista::EscribirGrupos(std::ostream& salida) const {
  for (const Grupo& grupo : grupos_) {
    salida << "  " << TituloDelTipo(grupo.tipo) << " (" << grupo.total << "):\n";
    for (const Aviso& ejemplo : grupo.ejemplos) salida << "    - " << ejemplo.Mensaje() << '\n';
    // For example, a kind with 25 cases shows 10 and then "… y 15 más".
    if (grupo.total > kEjemplosPorTipo) salida << "    … y " << grupo.total - kEjemplosPorTipo << " más\n";
  }
}

void Informe::Avisar(Aviso aviso) { (aviso.tipo == kCodigoCambiado ? codigos_ : avisos_).Anadir(aviso); }

bool Informe::Entero(std::string_view tipo) { return (tipo == kCodigoCambiado ? codigos_ : avisos_).Entero(tipo); }

void Informe::Contar(std::string_view tipo) { (tipo == kCodigoCambiado ? codigos_ : avisos_).Contar(tipo); }

// Every error goes to the errors list, whatever its kind, and the answer is always true.
bool Informe::Fallar(Aviso error) {
  errores_.Anadir(error);
  return true;
}

}  // namespace pontexa::transferencia
