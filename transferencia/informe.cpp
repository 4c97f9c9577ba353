#include "transferencia/informe.h"

#include <algorithm>
#include <array>

namespace pontexa::transferencia {
namespace {

// Examples shown per kind in the text report; the count tells the rest.
constexpr std::size_t kEjemplosPorTipo = 10;
constexpr std::string_view kCodigoCambiado = "codigo_cambiado";
// Bytes of JSON a piece holds before the next one starts.
constexpr std::size_t kTrozo = 1 << 18;

void AnadirJsonAviso(std::string& out, const Aviso& aviso, bool conTipo) {
  out += '{';
  if (conTipo) {
    out += "\"tipo\": ";
    AnadirJson(out, aviso.tipo);
    out += ", \"mensaje\": ";
    AnadirJson(out, aviso.Mensaje());
  }
  bool primero = !conTipo;
  for (const Dato& dato : aviso.datos) {
    if (!primero) out += ", ";
    primero = false;
    // Field names are the program's own words: nothing in them to escape.
    out += '"';
    out += dato.clave;
    out += "\": ";
    if (dato.esNumero) {
      out += dato.valor;
    } else {
      AnadirJson(out, dato.valor);
    }
  }
  out += '}';
}

// The bytes JSON escapes in a string: quote, backslash and controls.
constexpr std::array<bool, 256> kEspeciales = [] {
  std::array<bool, 256> especiales{};
  for (int c = 0; c < 0x20; ++c) especiales[static_cast<std::size_t>(c)] = true;
  especiales['"'] = especiales['\\'] = true;
  return especiales;
}();

}  // namespace

void AnadirJson(std::string& out, std::string_view texto) {
  static constexpr char kHex[] = "0123456789abcdef";
  const auto especial = [](char c) { return kEspeciales[static_cast<unsigned char>(c)]; };
  out += '"';
  // Runs without anything to escape go in at once.
  for (auto inicio = texto.begin(); inicio != texto.end();) {
    const auto fin = std::find_if(inicio, texto.end(), especial);
    out.append(inicio, fin);
    if (fin == texto.end()) break;
    const auto u = static_cast<unsigned char>(*fin);
    if (u < 0x20) {
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 0xF];
    } else {
      out += '\\';
      out += *fin;
    }
    inicio = fin + 1;
  }
  out += '"';
}

Lista::Lista(std::initializer_list<Formato> formatos, bool conTipo) : conTipo_(conTipo) {
  for (const Formato formato : formatos) (formato == Formato::Json ? json_ : texto_) = true;
}

void Lista::Anadir(const Aviso& aviso) {
  ++total_;
  if (json_) {
    if (!trozos_.empty() && trozos_.back().size() >= kTrozo && !carpeta_.empty()) Apartar();
    if (trozos_.empty() || trozos_.back().size() >= kTrozo) {
      trozos_.emplace_back();
      trozos_.back().reserve(kTrozo + 1024);
    }
    std::string& trozo = trozos_.back();
    trozo += total_ > 1 ? ",\n    " : "\n    ";
    AnadirJsonAviso(trozo, aviso, conTipo_);
  }
  if (!texto_) return;
  // A handful of kinds: found by a look along them.
  auto grupo = std::find_if(grupos_.begin(), grupos_.end(), [&](const Grupo& g) { return g.tipo == aviso.tipo; });
  if (grupo == grupos_.end()) grupo = grupos_.insert(grupos_.end(), Grupo{aviso.tipo, 0, {}});
  ++grupo->total;
  if (grupo->ejemplos.size() < kEjemplosPorTipo) grupo->ejemplos.push_back(aviso.Mensaje());
}

void Lista::Apartar() {
  try {
    if (!aparte_) aparte_ = std::make_unique<platform::ScratchFile>(carpeta_);
    aparte_->Write(trozos_.back());
    trozos_.back().clear();
  } catch (const pontexa::Error&) {
    // Kept in memory, as without a folder: the report loses nothing.
    carpeta_.clear();
  }
}

void Lista::EscribirJson(const std::function<void(std::string_view)>& escribir) const {
  if (total_ == 0) {
    escribir("[]");
    return;
  }
  escribir("[");
  if (aparte_) aparte_->ReadBack(kTrozo, escribir);
  for (const std::string& trozo : trozos_) escribir(trozo);
  escribir("\n  ]");
}

void Lista::EscribirJson(std::ostream& salida) const {
  EscribirJson([&](std::string_view texto) { salida << texto; });
}

void Lista::EscribirTexto(std::string_view titulo, std::ostream& salida) const {
  if (total_ == 0) return;
  salida << titulo << " (" << total_ << "):\n";
  for (const Grupo& grupo : grupos_) {
    salida << "  " << grupo.tipo << " (" << grupo.total << "):\n";
    for (const std::string& ejemplo : grupo.ejemplos) salida << "    - " << ejemplo << '\n';
    if (grupo.total > kEjemplosPorTipo) salida << "    … y " << grupo.total - kEjemplosPorTipo << " más\n";
  }
}

void Informe::Avisar(Aviso aviso) { (aviso.tipo == kCodigoCambiado ? codigos_ : avisos_).Anadir(aviso); }

bool Informe::Fallar(Aviso error) {
  errores_.Anadir(error);
  return true;
}

}  // namespace pontexa::transferencia
