#include "app/ayuda.h"

#include <system_error>

#include "platform/error.h"
#include "platform/utf8_path.h"

namespace pontexa::app {

namespace {

bool ExisteArchivo(const std::filesystem::path& archivo) {
  std::error_code error;
  return std::filesystem::is_regular_file(archivo, error);
}

}  // namespace

std::string LugarCitado(const std::filesystem::path& lugar) { return platform::Quoted(lugar); }

std::filesystem::path UbicarAyuda(const std::filesystem::path& junto) {
  if (ExisteArchivo(junto)) return junto;
  const std::filesystem::path compartido = junto.parent_path().parent_path() / "share" / "pontexa" / junto.filename();
  if (ExisteArchivo(compartido)) return compartido;
  return junto;
}

// The help file maps its one context, 1 (the dialog and all its controls),
// to the start page, which is also the contents; any other number falls back
// to it as well.
std::filesystem::path PaginaDeAyuda(const std::filesystem::path& archivoAyuda, [[maybe_unused]] std::optional<int> contexto) {
  return archivoAyuda.parent_path() / "ayuda" / "index.htm";
}

AperturaDeAyuda ElegirApertura(const std::vector<MedioDeAyuda>& medios, const std::filesystem::path& archivoAyuda,
                               std::optional<int> contexto, const NombrarLugar& lugar) {
  const std::filesystem::path pagina = PaginaDeAyuda(archivoAyuda, contexto);
  for (const MedioDeAyuda& medio : medios) {
    switch (medio.tipo) {
      case MedioDeAyuda::Tipo::VisorAyudaHtml:
        if (ExisteArchivo(archivoAyuda)) return {medio, archivoAyuda, contexto};
        break;
      case MedioDeAyuda::Tipo::Navegador:
        if (ExisteArchivo(pagina)) return {medio, pagina, std::nullopt};
        break;
      case MedioDeAyuda::Tipo::VisorChm:
        // These viewers take no context number: the file opens at its start.
        if (ExisteArchivo(archivoAyuda)) return {medio, archivoAyuda, std::nullopt};
        break;
    }
  }
  if (medios.empty()) {
    // Where it is, whole, so that it can still be opened by hand.
    std::string texto = "No hay ningún programa que muestre la ayuda: instale un navegador";
    if (ExisteArchivo(pagina)) {
      texto += ". La ayuda está en " + lugar(pagina);
    } else if (ExisteArchivo(archivoAyuda)) {
      texto += ". La ayuda está en " + lugar(archivoAyuda);
    }
    throw pontexa::Error(texto);
  }
  if (!ExisteArchivo(archivoAyuda)) {
    throw pontexa::Error("No se encuentra el archivo de ayuda " + lugar(archivoAyuda));
  }
  throw pontexa::Error("No se encuentra la página de ayuda " + lugar(pagina));
}

void AyudaHtml::Abrir(std::optional<int> contexto) {
  const AperturaDeAyuda apertura = ElegirApertura(medios_(), UbicarAyuda(archivo_), contexto, lugar_);
  try {
    abridor_(apertura);
  } catch (const pontexa::Error& fallo) {
    // Whatever stopped the means, the help is still there to open by hand.
    std::string texto = fallo.what();
    if (texto.find(LugarCitado(apertura.archivo)) == std::string::npos) {
      texto += ". La ayuda está en " + lugar_(apertura.archivo);
    }
    throw pontexa::Error(texto);
  }
}

}  // namespace pontexa::app
