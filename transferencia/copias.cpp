#include "transferencia/copias.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/error.h"
#include "platform/file_probes.h"
#include "platform/file_replacement.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/utf8_path.h"
#include "tables/file_digest.h"
#include "tables/record_codec.h"
#include "transferencia/detail/almacen.h"
#include "transferencia/detail/indice_de_copia.h"

namespace fs = std::filesystem;

namespace pontexa::transferencia {
namespace almacen {
namespace {

// An index or a report larger than this is no file Pontexa wrote.
constexpr std::uintmax_t kMayorArchivoLegible = std::uintmax_t{256} << 20;

void Cifras(std::string& out, long long valor, int ancho) {
  char cifras[24];
  const auto fin = std::to_chars(cifras, cifras + sizeof cifras, valor).ptr;
  out.append(static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, ancho - (fin - cifras))), '0');
  out.append(cifras, fin);
}

bool EsDigito(char c) { return c >= '0' && c <= '9'; }

constexpr std::string_view kForma = "0000-00-00_000000.000Z_";

std::optional<std::string> LeerPequeno(const fs::path& archivo) {
  std::error_code error;
  if (!fs::is_regular_file(fs::symlink_status(archivo, error))) return std::nullopt;
  const std::uintmax_t tamano = fs::file_size(archivo, error);
  if (error || tamano > kMayorArchivoLegible) return std::nullopt;
  try {
    return platform::ReadFile(archivo);
  } catch (const pontexa::Error&) {
    return std::nullopt;
  }
}

}  // namespace

fs::path En(const fs::path& entrada, std::string_view nombre) { return entrada / platform::PathFromUtf8(nombre); }

bool EsNombreDeEntrada(std::string_view nombre) {
  if (nombre.size() <= kForma.size()) return false;
  for (std::size_t i = 0; i < kForma.size(); ++i) {
    if (kForma[i] == '0' ? !EsDigito(nombre[i]) : nombre[i] != kForma[i]) return false;
  }
  std::string_view resto = nombre.substr(kForma.size());
  for (const std::string_view direccion : {"exportar", "importar", "deshacer"}) {
    if (!resto.starts_with(direccion)) continue;
    resto.remove_prefix(direccion.size());
    if (resto.empty()) return true;
    if (resto.size() < 2 || resto[0] != '_') return false;
    return std::all_of(resto.begin() + 1, resto.end(), EsDigito);
  }
  return false;
}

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

std::optional<std::chrono::system_clock::time_point> CuandoSegunElNombre(std::string_view nombre) {
  using namespace std::chrono;
  if (!EsNombreDeEntrada(nombre)) return std::nullopt;
  const auto numero = [&](std::size_t desde, std::size_t largo) {
    int n = 0;
    std::from_chars(nombre.data() + desde, nombre.data() + desde + largo, n);
    return n;
  };
  const year_month_day fecha{year{numero(0, 4)}, month{static_cast<unsigned>(numero(5, 2))},
                             day{static_cast<unsigned>(numero(8, 2))}};
  if (!fecha.ok()) return std::nullopt;
  return sys_days{fecha} + hours{numero(11, 2)} + minutes{numero(13, 2)} + seconds{numero(15, 2)} +
         milliseconds{numero(18, 3)};
}

std::vector<fs::path> Nombradas(const fs::path& almacen) {
  std::vector<fs::path> entradas;
  std::error_code error;
  for (fs::directory_iterator it(almacen, error), fin; !error && it != fin; it.increment(error)) {
    if (EsNombreDeEntrada(platform::Utf8(it->path().filename()))) entradas.push_back(it->path());
  }
  // The names sort as their times; a second entry of one millisecond ("_2")
  // after the first.
  std::sort(entradas.begin(), entradas.end(), [](const fs::path& a, const fs::path& b) {
    return platform::Utf8(a.filename()) > platform::Utf8(b.filename());
  });
  return entradas;
}

Leido LeerRegistro(const fs::path& entrada) {
  Leido leido;
  std::error_code error;
  const fs::path indice = En(entrada, kIndice);
  if (fs::symlink_status(indice, error).type() == fs::file_type::not_found) return leido;
  leido.tieneIndice = true;
  const std::optional<std::string> texto = LeerPequeno(indice);
  if (!texto) {
    leido.problema = "no se puede leer su índice";
    return leido;
  }
  try {
    leido.registro = LeerIndice(*texto);
  } catch (const pontexa::Error& fallo) {
    leido.problema = fallo.what();
  } catch (const std::bad_alloc&) {
    leido.problema = "su índice es demasiado grande";
  }
  return leido;
}

std::optional<std::vector<std::string>> LeerMarca(const fs::path& entrada) {
  std::error_code error;
  if (!fs::is_regular_file(fs::symlink_status(En(entrada, kMarca), error))) return std::nullopt;
  // A mark cut short by a kill was being written when the run died, before
  // anything was kept: the folder is ours, and keeps nothing.
  const std::optional<std::string> texto = LeerPequeno(En(entrada, kMarca));
  if (!texto) return std::vector<std::string>{};
  const std::vector<tables::records::Line> lineas = tables::records::Lines(*texto);
  if (lineas.empty() || lineas[0].text != kPrimeraLineaDeLaMarca) return std::vector<std::string>{};
  std::vector<std::string> guardados;
  for (std::size_t i = 1; i < lineas.size(); ++i) {
    const std::optional<std::string> nombre = tables::records::Unescaped(lineas[i].text);
    if (nombre && platform::IsOneName(*nombre)) guardados.push_back(*nombre);
  }
  return guardados;
}

std::optional<platform::LockFile> TomarSiLibre(const fs::path& entrada) {
  try {
    return platform::LockFile::TryAcquire(En(entrada, kEnCurso));
  } catch (const pontexa::Error&) {
    return std::nullopt;  // cannot be told: left alone
  }
}

std::vector<std::string> Guardados(const Registro& registro) {
  std::vector<std::string> guardados;
  for (const ArchivoCopiado& archivo : registro.archivos) {
    if (archivo.existia) guardados.push_back(archivo.copia.substr(kAntes.size() + 1));
  }
  return guardados;
}

void Borrar(const fs::path& entrada, const std::vector<std::string>& guardados) {
  const fs::path antes = En(entrada, kAntes);
  std::error_code error;
  // Never through a link: what it leads to is not the entry's.
  const bool carpetaPropia = fs::is_directory(fs::symlink_status(antes, error));
  for (const std::string& guardado : guardados) {
    if (carpetaPropia && platform::IsOneName(guardado)) platform::RemoveFile(En(antes, guardado));
  }
  for (const std::string_view propio : {kAvisosTexto, kAvisosJson, kIndiceTerminado, kIndiceNuevo, kIndice, kMarca}) {
    platform::RemoveFile(En(entrada, propio));
  }
  if (carpetaPropia && fs::is_empty(antes, error)) platform::RemoveEmptyFolder(antes);
  if (fs::is_empty(entrada, error)) platform::RemoveEmptyFolder(entrada);
}

void Completar(const fs::path& entrada) {
  platform::ReplaceDurably(En(entrada, kIndiceTerminado), En(entrada, kIndice));
}

// Removes what Pontexa made in an entry whose lock is held here; the lock's
// own file goes with the lock, and then the folder.
void BorrarTomada(const fs::path& entrada, const std::vector<std::string>& guardados,
                  std::optional<platform::LockFile>& cerrojo) {
  try {
    Borrar(entrada, guardados);
  } catch (const pontexa::Error&) {
    // Tried again after the next transfer.
  }
  cerrojo.reset();
  std::error_code error;
  if (fs::is_empty(entrada, error)) fs::remove(entrada, error);
}

void TerminarSustitucion(const fs::path& almacen, std::string_view token, bool sustituyo) noexcept {
  try {
    for (const fs::path& carpeta : Nombradas(almacen)) {
      std::error_code error;
      if (!fs::is_directory(fs::symlink_status(carpeta, error))) continue;
      const Leido leido = LeerRegistro(carpeta);
      if (!leido.registro || leido.registro->sustitucion != token || leido.registro->Terminado()) continue;
      std::optional<platform::LockFile> cerrojo = TomarSiLibre(carpeta);
      if (!cerrojo) continue;
      if (sustituyo) {
        Completar(carpeta);
      } else {
        BorrarTomada(carpeta, Guardados(*leido.registro), cerrojo);
      }
    }
  } catch (...) {
    // The store is kept in order after the next transfer.
  }
}

std::uint64_t Bytes(const Registro& registro) {
  std::uint64_t bytes = 0;
  for (const ArchivoCopiado& archivo : registro.archivos) bytes += archivo.existia ? archivo.tamanoAntes : 0;
  return bytes;
}

}  // namespace almacen

namespace {

using namespace almacen;

// An entry whose save of the SAGA file was interrupted and nobody told of
// since. A switch of the tables ends only as its journal says (the recovery
// that finishes or undoes it tells the store), never as its files look:
// tables written again alike by a later export would pass for it. A save has
// no journal: its temporary still there means it never renamed it (the next
// save beside it removes it and tells); without it, the rename was made, and
// the file shows it unless SAGA has written it since.
bool SeGuardo(const Registro& registro) {
  if (registro.sustitucion.empty() || registro.SustituyoTablas()) return false;
  const ArchivoCopiado& archivo = registro.archivos.front();
  if (platform::SaveStillPending(archivo.ruta, registro.sustitucion)) return false;
  try {
    std::error_code error;
    if (!fs::exists(archivo.ruta, error) || archivo.sha256Despues.empty()) return false;
    const tables::FileDigest ahora = tables::DigestOfFile(archivo.ruta, tables::WithSha256::Yes);
    return ahora.size == archivo.tamanoDespues && ahora.sha256 == archivo.sha256Despues;
  } catch (const pontexa::Error&) {
    return false;
  }
}

struct Conservable {
  fs::path carpeta;
  Registro registro;
  std::chrono::system_clock::time_point cuando;
};

void Podar(std::vector<Conservable> entradas, std::chrono::system_clock::time_point ahora, std::uint64_t limite) {
  using namespace std::chrono;
  // Newest first, as listed. Each is kept for its place among the complete
  // ones, for its age, or not at all.
  enum class Motivo { Lugar, Edad, Ninguno };
  std::vector<Motivo> motivos;
  std::size_t completasAntes = 0;
  for (const Conservable& entrada : entradas) {
    Motivo motivo = Motivo::Ninguno;
    if (completasAntes < kCopiasGuardadas) motivo = Motivo::Lugar;
    else if (ahora - entrada.cuando <= days{kDiasGuardados}) motivo = Motivo::Edad;
    if (entrada.registro.Terminado()) ++completasAntes;
    motivos.push_back(motivo);
  }
  // Over the limit, those kept only for their age go, the oldest first. The
  // store is measured only when some are kept for their age.
  if (std::find(motivos.begin(), motivos.end(), Motivo::Edad) != motivos.end()) {
    std::vector<std::uint64_t> bytes(entradas.size(), 0);
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < entradas.size(); ++i) {
      if (motivos[i] != Motivo::Ninguno) total += bytes[i] = Bytes(entradas[i].registro);
    }
    for (std::size_t i = entradas.size(); i-- > 0 && total > limite;) {
      if (motivos[i] != Motivo::Edad) continue;
      motivos[i] = Motivo::Ninguno;
      total -= bytes[i];
    }
  }
  // The oldest first, so that a failure keeps the newer ones.
  for (std::size_t i = entradas.size(); i-- > 0;) {
    if (motivos[i] != Motivo::Ninguno) continue;
    std::optional<platform::LockFile> cerrojo = TomarSiLibre(entradas[i].carpeta);
    if (cerrojo) BorrarTomada(entradas[i].carpeta, Guardados(entradas[i].registro), cerrojo);
  }
}

}  // namespace

std::string Entrada::Nombre() const { return platform::Utf8(carpeta.filename()); }

fs::path CarpetaDeCopias() { return platform::UserDataFolder("Pontexa") / "copias"; }

std::optional<std::string> PorQueNoSePuedeCopiar(const fs::path& almacen) {
  std::error_code error;
  fs::path existente = almacen;
  while (!fs::exists(fs::symlink_status(existente, error))) {
    const fs::path padre = existente.parent_path();
    if (padre.empty() || padre == existente) return "no existe ninguna de sus carpetas";
    existente = padre;
  }
  if (fs::is_symlink(fs::symlink_status(existente, error)) && !fs::exists(existente, error))
    return platform::Quoted(existente) + " es un enlace simbólico que no lleva a ninguna parte";
  if (!fs::is_directory(existente, error)) return platform::Quoted(existente) + " no es una carpeta";
  if (!platform::FolderTakesNewFiles(existente)) return platform::WhyFolderTakesNoNewFiles(existente);
  return std::nullopt;
}

std::optional<std::string> PorQueNoSePuedeLeer(const fs::path& almacen) {
  std::error_code error;
  const fs::file_status estado = fs::symlink_status(almacen, error);
  if (estado.type() == fs::file_type::not_found) return std::nullopt;
  if (fs::is_symlink(estado) && !fs::exists(almacen, error))
    return "es un enlace simbólico que no lleva a ninguna parte";
  if (!fs::is_directory(almacen, error)) return "no es una carpeta";
  fs::directory_iterator intento(almacen, error);
  if (error) return error.message();
  return std::nullopt;
}

fs::path RutaDeLaCopia(const fs::path& carpeta, const ArchivoCopiado& archivo) {
  fs::path ruta = carpeta;
  for (const fs::path& parte : platform::PathFromUtf8(archivo.copia)) ruta /= parte;
  return ruta;
}

std::vector<Entrada> LeerCopias(const fs::path& almacen) {
  if (const std::optional<std::string> motivo = PorQueNoSePuedeLeer(almacen)) {
    throw pontexa::Error("No se pueden leer las copias guardadas en " + platform::Quoted(almacen) + ": " + *motivo);
  }
  std::vector<Entrada> entradas;
  for (const fs::path& carpeta : Nombradas(almacen)) {
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(carpeta, error))) {
      entradas.push_back({carpeta, std::nullopt, "no es una carpeta, sino un archivo u otra cosa con su nombre", 0});
      continue;
    }
    Leido leido = LeerRegistro(carpeta);
    // Without an index: being made now, or a run that replaced nothing.
    if (!leido.tieneIndice) continue;
    const std::uint64_t bytes = leido.registro ? Bytes(*leido.registro) : 0;
    entradas.push_back({carpeta, std::move(leido.registro), std::move(leido.problema), bytes});
  }
  return entradas;
}

std::optional<std::string> AvisosEnTexto(const fs::path& entrada) {
  return almacen::LeerPequeno(En(entrada, kAvisosTexto));
}

std::optional<std::string> AvisosEnJson(const fs::path& entrada) {
  std::optional<std::string> texto = almacen::LeerPequeno(En(entrada, kAvisosJson));
  if (!texto || !nlohmann::json::accept(*texto)) return std::nullopt;
  while (!texto->empty() && (texto->back() == '\n' || texto->back() == '\r')) texto->pop_back();
  return texto;
}

namespace {

void Mantener(const fs::path& almacen, std::chrono::system_clock::time_point ahora, std::uint64_t limite) {
  std::vector<Conservable> conservables;
  for (const fs::path& carpeta : Nombradas(almacen)) {
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(carpeta, error))) continue;  // not ours to touch
    Leido leido = LeerRegistro(carpeta);
    const auto cuando = CuandoSegunElNombre(platform::Utf8(carpeta.filename()));
    // A complete entry needs no look beyond its index; any other may still
    // be in its maker's hands, and is left alone while it is.
    if (leido.registro && leido.registro->Terminado()) {
      conservables.push_back({carpeta, std::move(*leido.registro), cuando.value_or(ahora)});
      continue;
    }
    std::optional<platform::LockFile> cerrojo = TomarSiLibre(carpeta);
    if (!cerrojo) continue;
    leido = LeerRegistro(carpeta);
    if (!leido.tieneIndice) {
      // Killed before its commit point: it replaced nothing. Without a mark
      // of ours it is no entry of ours, and only an empty folder goes.
      if (const std::optional<std::vector<std::string>> marca = LeerMarca(carpeta)) {
        BorrarTomada(carpeta, *marca, cerrojo);
      } else {
        cerrojo.reset();
        fs::remove(En(carpeta, kAntes), error);
        fs::remove(carpeta, error);
      }
      continue;
    }
    if (!leido.registro) continue;  // damaged: listed, never removed
    Registro& registro = *leido.registro;
    if (!registro.Terminado() && SeGuardo(registro)) {
      try {
        Completar(carpeta);
        registro.resultado = kResultadoCorrecto;
      } catch (const pontexa::Error&) {
        // Completed after the next transfer.
      }
    }
    conservables.push_back({carpeta, std::move(registro), cuando.value_or(ahora)});
  }
  Podar(std::move(conservables), ahora, limite);
}

}  // namespace

void MantenerCopias(const fs::path& almacen, std::chrono::system_clock::time_point ahora,
                    std::uint64_t limite) noexcept {
  try {
    Mantener(almacen, ahora, limite);
  } catch (...) {
    // Kept in order after the next transfer.
  }
}


}  // namespace pontexa::transferencia
