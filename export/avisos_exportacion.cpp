// What the export steps tell an observer: the cases the tables take silently
// (codes changed, ids that will not come back as they are) and the errors a
// dry run gathers instead of stopping at the first.

#include <string>
#include <utility>
#include <vector>

#include "export/detail/exportador_pasos.h"
#include "export/detail/lectura.h"
#include "text/cp1252.h"

namespace pontexa::exportacion {
namespace {

// IDSAGA of every table keeps this many characters.
constexpr std::size_t kLargoIdSaga = 60;

std::string Donde(const saga::Element& elemento, const Posicion& posicion) {
  std::string texto = std::string(posicion.elemento) + " número " + Numero(posicion.numero);
  if (!posicion.contexto.empty()) texto += " " + posicion.contexto;
  return texto + " (línea " + Numero(elemento.Line()) + ")";
}

std::vector<Dato> Ubicacion(const saga::Element& elemento, const Posicion& posicion) {
  return Datos(DatoTexto("elemento", std::string(posicion.elemento)), DatoNumero("numero", posicion.numero),
               DatoNumero("linea", elemento.Line()));
}

}  // namespace

void Exportador::Notificar(std::string_view tipo, std::string mensaje, std::vector<Dato> datos) {
  Avisar(*observador_, tipo, [&] { return Aviso{tipo, std::move(mensaje), std::move(datos)}; });
}

void Exportador::Fallar(const ExportError& error, std::string_view tipo, std::vector<Dato> datos) {
  if (observador_ && observador_->Fallar({std::move(tipo), error.what(), std::move(datos)})) return;
  throw error;
}

std::string Exportador::IdQueFalta(const saga::Element& elemento, const Posicion& posicion) {
  try {
    IdObligatorio(documento_, elemento, posicion);
  } catch (const ExportError& error) {
    Fallar(error, "falta_id", Ubicacion(elemento, posicion));
  }
  return {};
}

void Exportador::RevisarElemento(std::string_view tabla, const saga::Element& elemento, const Posicion& posicion,
                                 const std::string& id, IdsVistos& vistos) {
  // Built only for an element that has something to say: most have nothing.
  auto datos = [&] {
    std::vector<Dato> d = Ubicacion(elemento, posicion);
    d.insert(d.begin(), DatoTexto("tabla", std::string(tabla)));
    d.push_back(DatoTexto("idsaga", text::AnsiToUtf8(id)));
    return d;
  };
  auto donde = [&] { return Donde(elemento, posicion); };

  const std::optional<std::string> original = elemento.AttributeUtf8("id");
  // What IDSAGA gives back to the import, compared with what the file says;
  // a plain ASCII id without blanks at its ends always comes back.
  if (original && id.size() <= kLargoIdSaga && *original != id) {
    const std::string vuelta = text::AnsiToUtf8(id);
    if (vuelta != *original) {
      std::vector<Dato> d = datos();
      d.push_back(DatoTexto("original", *original));
      Notificar("id_no_representable",
                "El id '" + *original + "' de " + donde() + " vuelve a SAGA como '" + vuelta +
                    "' (Windows-1252 no tiene algún carácter, o tiene blancos en los extremos)",
                std::move(d));
    }
  }
  if (id.size() > kLargoIdSaga) {
    Notificar("id_demasiado_largo",
              "El id " + Citar(id) + " de " + donde() + " tiene " + Numero(id.size()) + " caracteres; IDSAGA guarda " +
                  Numero(kLargoIdSaga) + ", así que no se encontrará y vuelve a SAGA recortado",
              datos());
    return;  // a cut id is judged as such only
  }
  if (!vistos.Insert(id, static_cast<std::uint32_t>(posicion.numero))) {
    const std::size_t primero = vistos.Find(id).value_or(0);
    std::vector<Dato> d = datos();
    d.push_back(DatoNumero("primero", primero));
    Notificar("id_repetido",
              "El id " + Citar(id) + " de " + donde() + " ya lo tiene el elemento número " + Numero(primero) +
                  " de la misma lista; las asignaciones usarán el primero",
              std::move(d));
  }
}

namespace {
// A district file changes codes by the ten thousand; most are only counted.
std::string MensajeCodigoCambiado(const Aviso& aviso) {
  const auto citar = [&](std::string_view clave) { return "'" + std::string(aviso.Valor(clave)) + "'"; };
  return "En " + std::string(aviso.Valor("tabla")) + ", " + citar("nombre") + " (id " + citar("idsaga") +
         ") recibe el código " + citar("codigo") + " en lugar de " + citar("propuesto") + " para que no se repita";
}
}  // namespace

std::string Exportador::CodigoUnico(ListaCodigos& codigos, std::string_view tabla, const std::string& id,
                                    const std::string& nombre, std::string propuesto) {
  if (!Observando()) return codigos.Dar(std::move(propuesto));
  std::string codigo = codigos.Dar(propuesto);
  if (propuesto == codigo) return codigo;
  Avisar(*observador_, "codigo_cambiado", [&] {
    return Aviso{"codigo_cambiado",
                 {},
                 Datos(DatoTexto("tabla", std::string(tabla)), DatoTexto("idsaga", text::AnsiToUtf8(id)),
                       DatoTexto("nombre", text::AnsiToUtf8(nombre)), DatoTexto("propuesto", text::AnsiToUtf8(propuesto)),
                       DatoTexto("codigo", text::AnsiToUtf8(codigo))),
                 &MensajeCodigoCambiado};
  });
  return codigo;
}

}  // namespace pontexa::exportacion
