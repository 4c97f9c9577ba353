#include "transferencia/copias.h"

#include <algorithm>
#include <chrono>
#include <charconv>
#include <sstream>
#include <system_error>

#include "platform/error.h"
#include "platform/file_probes.h"
#include "platform/file_replacement.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/utf8_path.h"
#include "platform/files.h"
#include "tables/sha256.h"
#include "transferencia/detail/indice_de_copia.h"
#include "transferencia/detail/json_valido.h"
#include "transferencia/informe.h"
#include "transferencia/presentacion.h"

namespace fs = std::filesystem;

namespace pontexa::transferencia {
namespace {

constexpr const char* kIndice = "indice.txt";
constexpr const char* kAvisosTexto = "avisos.txt";
constexpr const char* kAvisosJson = "avisos.json";
constexpr const char* kAntes = "antes";
// An index or a report larger than this is no file Pontexa wrote.
constexpr std::uintmax_t kMayorArchivoLegible = std::uintmax_t{256} << 20;

void Cifras(std::string& out, long long valor, int ancho) {
  char cifras[24];
  const auto fin = std::to_chars(cifras, cifras + sizeof cifras, valor).ptr;
  out.append(std::max<std::ptrdiff_t>(0, ancho - (fin - cifras)), '0');
  out.append(cifras, fin);
}

// "2026-12-13T13:45:12Z" and the entry's name "2026-12-13_134512.345Z",
// both in UTC: the names sort as the transfers came, whatever the clock's
// summer time did.
std::pair<std::string, std::string> FechaYSello(std::chrono::system_clock::time_point cuando) {
  using namespace std::chrono;
  const auto dia = floor<days>(cuando);
  const year_month_day fecha{dia};
  const hh_mm_ss hora{floor<milliseconds>(cuando - dia)};
  std::string ymd;
  Cifras(ymd, static_cast<int>(fecha.year()), 4);
  ymd += '-';
  Cifras(ymd, static_cast<unsigned>(fecha.month()), 2);
  ymd += '-';
  Cifras(ymd, static_cast<unsigned>(fecha.day()), 2);
  std::string iso = ymd + 'T', sello = ymd + '_';
  Cifras(iso, hora.hours().count(), 2);
  iso += ':';
  Cifras(iso, hora.minutes().count(), 2);
  iso += ':';
  Cifras(iso, hora.seconds().count(), 2);
  iso += 'Z';
  Cifras(sello, hora.hours().count(), 2);
  Cifras(sello, hora.minutes().count(), 2);
  Cifras(sello, hora.seconds().count(), 2);
  sello += '.';
  Cifras(sello, hora.subseconds().count(), 3);
  sello += 'Z';
  return {iso, sello};
}

bool EsDigito(char c) { return c >= '0' && c <= '9'; }

// "2026-12-13_134512.345Z_exportar", maybe with "_2": the names this store
// makes. Anything else in the store is someone else's and stays.
bool EsNombreDeEntrada(const std::string& nombre) {
  constexpr std::string_view kForma = "0000-00-00_000000.000Z_";
  if (nombre.size() <= kForma.size()) return false;
  for (std::size_t i = 0; i < kForma.size(); ++i) {
    if (kForma[i] == '0' ? !EsDigito(nombre[i]) : nombre[i] != kForma[i]) return false;
  }
  std::string_view resto = std::string_view(nombre).substr(kForma.size());
  for (const std::string_view direccion : {"exportar", "importar", "deshacer"}) {
    if (resto.substr(0, direccion.size()) != direccion) continue;
    resto.remove_prefix(direccion.size());
    if (resto.empty()) return true;
    if (resto.size() < 2 || resto[0] != '_') return false;
    return std::all_of(resto.begin() + 1, resto.end(), EsDigito);
  }
  return false;
}

// The store's entries, newest first.
std::vector<fs::path> Entradas(const fs::path& almacen) {
  std::vector<fs::path> entradas;
  std::error_code error;
  for (fs::directory_iterator it(almacen, error), fin; !error && it != fin; it.increment(error)) {
    if (it->is_directory(error) && !it->is_symlink(error) && EsNombreDeEntrada(platform::Utf8(it->path().filename()))) {
      entradas.push_back(it->path());
    }
  }
  // The names sort as their times; a second entry of one millisecond ("_2")
  // after the first.
  std::sort(entradas.begin(), entradas.end(), [](const fs::path& a, const fs::path& b) {
    return platform::Utf8(a.filename()) > platform::Utf8(b.filename());
  });
  return entradas;
}

// Removes an entry's files and folders, deepest first. Throws at the first
// that cannot go.
void BorrarEntrada(const fs::path& entrada) {
  std::vector<fs::path> carpetas{entrada};
  std::vector<fs::path> archivos;
  std::error_code error;
  for (fs::recursive_directory_iterator it(entrada, error), fin; !error && it != fin; it.increment(error)) {
    (it->is_directory(error) && !it->is_symlink(error) ? carpetas : archivos).push_back(it->path());
  }
  for (const fs::path& archivo : archivos) platform::RemoveFile(archivo);
  // Deepest first: children come after their parents in the walk.
  std::sort(carpetas.begin(), carpetas.end(),
            [](const fs::path& a, const fs::path& b) { return a.native().size() > b.native().size(); });
  for (const fs::path& carpeta : carpetas) platform::RemoveEmptyFolder(carpeta);
}

std::optional<std::string> LeerPequeno(const fs::path& archivo) {
  std::error_code error;
  const std::uintmax_t tamano = fs::file_size(archivo, error);
  if (error || tamano > kMayorArchivoLegible) return std::nullopt;
  try {
    return platform::ReadFile(archivo);
  } catch (const pontexa::Error&) {
    return std::nullopt;
  }
}

// Creates `carpeta` and whatever of its parents is missing.
void CrearCarpetas(const fs::path& carpeta) {
  std::error_code error;
  if (fs::is_directory(carpeta, error)) return;
  const fs::path padre = carpeta.parent_path();
  if (!padre.empty() && padre != carpeta) CrearCarpetas(padre);
  platform::CreateFolder(carpeta);
}

}  // namespace

fs::path CarpetaDeCopias() { return platform::UserDataFolder("Pontexa") / "copias"; }

std::optional<std::string> PorQueNoSePuedeCopiar(const fs::path& almacen) {
  std::error_code error;
  fs::path existente = almacen;
  while (!fs::exists(existente, error)) {
    const fs::path padre = existente.parent_path();
    if (padre.empty() || padre == existente) return "no existe ninguna de sus carpetas";
    existente = padre;
  }
  if (!fs::is_directory(existente, error)) return platform::Quoted(existente) + " no es una carpeta";
  if (!platform::FolderTakesNewFiles(existente)) return platform::WhyFolderTakesNoNewFiles(existente);
  return std::nullopt;
}

Huella HuellaDe(const fs::path& archivo) {
  tables::Sha256 sha;
  std::uint64_t tamano = 0;
  platform::ReadFileInPieces(archivo, std::size_t{1} << 20, [&](std::string_view trozo) {
    sha.Add(trozo);
    tamano += trozo.size();
    return true;
  });
  return {tamano, sha.HexDigest()};
}

std::vector<Entrada> LeerCopias(const fs::path& almacen) {
  std::vector<Entrada> entradas;
  for (const fs::path& carpeta : Entradas(almacen)) {
    Entrada entrada{carpeta, std::nullopt, {}};
    std::error_code error;
    if (!fs::exists(carpeta / kIndice, error)) {
      entrada.problema = "no tiene índice (la transferencia se interrumpió mientras se hacía la copia)";
    } else if (const std::optional<std::string> texto = LeerPequeno(carpeta / kIndice); !texto) {
      entrada.problema = "no se puede leer su índice";
    } else {
      try {
        entrada.registro = LeerIndice(*texto);
      } catch (const pontexa::Error& fallo) {
        entrada.problema = fallo.what();
      } catch (const std::bad_alloc&) {
        entrada.problema = "su índice es demasiado grande";
      }
    }
    entradas.push_back(std::move(entrada));
  }
  return entradas;
}

std::optional<std::string> AvisosEnTexto(const fs::path& entrada) { return LeerPequeno(entrada / kAvisosTexto); }

std::optional<std::string> AvisosEnJson(const fs::path& entrada) {
  std::optional<std::string> texto = LeerPequeno(entrada / kAvisosJson);
  if (!texto || !EsJsonValido(*texto)) return std::nullopt;
  while (!texto->empty() && (texto->back() == '\n' || texto->back() == '\r')) texto->pop_back();
  return texto;
}

void PodarCopias(const fs::path& almacen, std::size_t guardar) {
  const std::vector<fs::path> entradas = Entradas(almacen);
  // Oldest first, so that a failure keeps the newer ones.
  for (std::size_t i = entradas.size(); i > guardar; --i) {
    try {
      BorrarEntrada(entradas[i - 1]);
    } catch (const pontexa::Error&) {
      // Tried again after the next transfer.
    }
  }
}

// ---------------------------------------------------------------------------

NuevaCopia::NuevaCopia(const fs::path& almacen, Registro registro) : almacen_(almacen), registro_(std::move(registro)) {
  auto [fecha, sello] = FechaYSello(std::chrono::system_clock::now());
  registro_.fecha = fecha;
  registro_.resultado = kResultadoSinTerminar;
  const std::string base = sello + "_" + registro_.direccion;
  try {
    CrearCarpetas(almacen_);
    // Two transfers in one millisecond (two programs at once) take two names.
    for (int n = 1;; ++n) {
      const fs::path candidata = almacen_ / platform::PathFromUtf8(n == 1 ? base : base + "_" + std::to_string(n));
      std::error_code error;
      if (fs::exists(candidata, error)) continue;
      try {
        platform::CreateFolder(candidata);
        carpeta_ = candidata;
        break;
      } catch (const pontexa::Error&) {
        if (n > 100 || !fs::exists(candidata, error)) throw;
      }
    }
    platform::CreateFolder(carpeta_ / kAntes);
  } catch (const pontexa::Error& fallo) {
    if (!carpeta_.empty()) {
      try {
        BorrarEntrada(carpeta_);
      } catch (const pontexa::Error&) {
      }
    }
    Fallar(fallo.what());
  }
}

NuevaCopia::~NuevaCopia() {
  if (terminada_ || carpeta_.empty()) return;
  try {
    BorrarEntrada(carpeta_);
  } catch (const pontexa::Error&) {
    // Without an index it is listed as unfinished, and pruned in time.
  }
}

void NuevaCopia::Fallar(const std::string& motivo) const {
  throw pontexa::Error("No se puede guardar la copia de lo que se va a sustituir en " + platform::Quoted(almacen_) +
                       ": " + motivo + ". No se ha cambiado nada.");
}

void NuevaCopia::Guardar(const std::string& tabla, const fs::path& ruta,
                         const std::optional<tables::FileDigest>& antes,
                         const std::optional<tables::FileDigest>& despues) {
  ArchivoCopiado archivo;
  archivo.tabla = tabla;
  archivo.ruta = fs::absolute(ruta).lexically_normal();
  std::error_code error;
  archivo.existia = fs::exists(ruta, error);
  if (archivo.existia) {
    try {
      // The file itself, not a link to it: the transfer replaces what the
      // link names.
      const fs::path real = platform::FinalTarget(ruta);
      const std::string nombre = tabla.empty() ? platform::Utf8(ruta.filename()) : tabla + ".DBF";
      archivo.copia = std::string(kAntes) + "/" + nombre;
      const fs::path copia = carpeta_ / kAntes / platform::PathFromUtf8(nombre);
      // A link is the file read already; a copy is read for what it holds.
      if (platform::LinkOrCopyToNewFile(real, copia) && antes && !antes->sha256.empty()) {
        archivo.tamanoAntes = antes->size;
        archivo.sha256Antes = antes->sha256;
      } else {
        const Huella huella = HuellaDe(copia);
        archivo.tamanoAntes = huella.tamano;
        archivo.sha256Antes = huella.sha256;
      }
    } catch (const pontexa::Error& fallo) {
      Fallar(fallo.what());
    }
  }
  archivo.queda = true;
  registro_.archivos.push_back(std::move(archivo));
  despues_.push_back(despues && !despues->sha256.empty() ? despues : std::nullopt);
}

void NuevaCopia::EscribirIndice() {
  platform::AtomicFile indice(carpeta_ / kIndice);
  indice.Write(transferencia::EscribirIndice(registro_));
  indice.Commit();
}

void NuevaCopia::Asegurar() {
  try {
    platform::OutputFile indice(carpeta_ / kIndice);
    indice.Write(transferencia::EscribirIndice(registro_));
    indice.Close();
    platform::SyncFolder(carpeta_ / kAntes);
    platform::SyncFolder(carpeta_);
    platform::SyncFolder(almacen_);
  } catch (const pontexa::Error& fallo) {
    Fallar(fallo.what());
  }
}

bool NuevaCopia::ConservarSiCambio() {
  for (const ArchivoCopiado& archivo : registro_.archivos) {
    try {
      std::error_code error;
      const bool existe = fs::exists(archivo.ruta, error);
      if (existe != archivo.existia) {
        terminada_ = true;
      } else if (existe) {
        const Huella ahora = HuellaDe(archivo.ruta);
        terminada_ |= ahora.tamano != archivo.tamanoAntes || ahora.sha256 != archivo.sha256Antes;
      }
    } catch (const pontexa::Error&) {
      terminada_ = true;  // unknown: kept
    }
  }
  return terminada_;
}

void NuevaCopia::Terminar(const Informe* informe, std::size_t avisos) {
  // From here the entry stays whatever happens: it holds what was replaced.
  terminada_ = true;
  try {
    for (std::size_t i = 0; i < registro_.archivos.size(); ++i) {
      ArchivoCopiado& archivo = registro_.archivos[i];
      std::error_code error;
      archivo.queda = fs::exists(archivo.ruta, error);
      if (!archivo.queda) continue;
      if (const std::optional<tables::FileDigest>& despues = despues_[i]) {
        archivo.tamanoDespues = despues->size;
        archivo.sha256Despues = despues->sha256;
      } else {
        const Huella huella = HuellaDe(archivo.ruta);
        archivo.tamanoDespues = huella.tamano;
        archivo.sha256Despues = huella.sha256;
      }
    }
    if (informe) {
      std::ostringstream texto;
      EscribirAvisos(*informe, texto);
      platform::OutputFile archivoTexto(carpeta_ / kAvisosTexto);
      archivoTexto.Write(texto.str());
      archivoTexto.CloseUnflushed();
      // Straight to the file: a district's warnings are megabytes.
      platform::OutputFile archivoJson(carpeta_ / kAvisosJson);
      const auto escribir = [&](std::string_view texto) { archivoJson.Write(texto); };
      escribir("{\n  \"avisos\": ");
      informe->Avisos().EscribirJson(escribir);
      escribir(",\n  \"codigos_cambiados\": ");
      informe->CodigosCambiados().EscribirJson(escribir);
      escribir("\n}\n");
      archivoJson.CloseUnflushed();
    }
    registro_.resultado = kResultadoCorrecto;
    registro_.avisos = avisos;
    EscribirIndice();
  } catch (const std::exception&) {
    // The entry keeps what was replaced; its index says "sin terminar".
  }
  PodarCopias(almacen_);
}

}  // namespace pontexa::transferencia
