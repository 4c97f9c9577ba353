#include "transferencia/detail/nueva_copia.h"

#include <chrono>
#include <sstream>
#include <system_error>

#include "platform/files.h"
#include "platform/utf8_path.h"
#include "tables/file_digest.h"
#include "tables/record_codec.h"
#include "transferencia/detail/almacen.h"
#include "transferencia/detail/indice_de_copia.h"
#include "transferencia/informe.h"
#include "transferencia/presentacion.h"

namespace fs = std::filesystem;

namespace pontexa::transferencia {
namespace {

using namespace almacen;

// Creates `carpeta` and whatever of its parents is missing.
void CrearCarpetas(const fs::path& carpeta) {
  std::error_code error;
  if (fs::is_directory(carpeta, error)) return;
  const fs::path padre = carpeta.parent_path();
  if (!padre.empty() && padre != carpeta) CrearCarpetas(padre);
  platform::CreateFolder(carpeta);
}

// A new file of the entry, on disk when this returns.
void EscribirArchivo(const fs::path& ruta, std::string_view bytes) {
  platform::OutputFile archivo(ruta);
  archivo.Write(bytes);
  archivo.Close();
}

std::string Motivo(const pontexa::Error& fallo) { return fallo.what(); }

}  // namespace

NuevaCopia::NuevaCopia(fs::path almacen, Registro base, const Informe* informe)
    : almacen_(std::move(almacen)), registro_(std::move(base)), informe_(informe) {}

NuevaCopia::~NuevaCopia() = default;

void NuevaCopia::Descartar() noexcept {
  if (carpeta_.empty()) return;
  try {
    Borrar(carpeta_, Guardados(registro_));
  } catch (const pontexa::Error&) {
    // What is left goes after the next transfer.
  }
  cerrojo_.reset();
  std::error_code error;
  fs::remove(carpeta_, error);
  carpeta_.clear();
}

void NuevaCopia::Fallar(const std::string& motivo) {
  Descartar();
  throw pontexa::Error("No se puede guardar la copia de lo que se va a sustituir en " + platform::Quoted(almacen_) +
                       ": " + motivo + ". No se ha cambiado nada.");
}

void NuevaCopia::Crear(std::string_view token, const std::vector<std::string>& guardados) {
  auto [fecha, sello] = FechaYSello(std::chrono::system_clock::now());
  registro_.fecha = fecha;
  registro_.resultado = kResultadoSinTerminar;
  registro_.sustitucion = std::string(token);
  const std::string base = sello + "_" + registro_.direccion;
  // What stands in the store's place is said in its own words, not as a
  // failure to create a folder that "already exists".
  if (const std::optional<std::string> motivo = PorQueNoSePuedeCopiar(almacen_)) throw pontexa::Error(*motivo);
  CrearCarpetas(almacen_);
  // Two transfers in one millisecond (two programs at once) take two names.
  for (int n = 1; carpeta_.empty(); ++n) {
    const fs::path candidata = almacen_ / platform::PathFromUtf8(n == 1 ? base : base + "_" + std::to_string(n));
    std::error_code error;
    if (fs::exists(fs::symlink_status(candidata, error))) continue;
    try {
      platform::CreateFolder(candidata);
      carpeta_ = candidata;
    } catch (const pontexa::Error&) {
      if (n > 100 || !fs::exists(fs::symlink_status(candidata, error))) throw;
    }
  }
  // First the lock that says it is being made (the store's upkeep by
  // another run leaves it alone), then what tells this folder as ours and
  // what it will keep, then what it keeps.
  cerrojo_ = platform::LockFile::TryAcquire(En(carpeta_, kEnCurso));
  if (!cerrojo_) throw pontexa::Error("otro programa tiene bloqueada la carpeta " + platform::Quoted(carpeta_));
  std::string marca;
  tables::records::AppendRecord(marca, {kPrimeraLineaDeLaMarca});
  for (const std::string& guardado : guardados) tables::records::AppendRecord(marca, {guardado});
  platform::OutputFile archivoMarca(En(carpeta_, kMarca));
  archivoMarca.Write(marca);
  archivoMarca.CloseUnflushed();
  platform::CreateFolder(En(carpeta_, kAntes));
}

void NuevaCopia::Escribir() {
  if (informe_) {
    registro_.avisos = informe_->Avisos().Total() + informe_->CodigosCambiados().Total();
    std::ostringstream texto;
    EscribirAvisos(*informe_, texto);
    EscribirArchivo(En(carpeta_, kAvisosTexto), texto.str());
    EscribirArchivo(En(carpeta_, kAvisosJson), ResumenJson(*informe_));
  }
  Registro terminado = registro_;
  terminado.resultado = kResultadoCorrecto;
  EscribirArchivo(En(carpeta_, kIndiceTerminado), EscribirIndice(terminado));
  EscribirArchivo(En(carpeta_, kIndiceNuevo), EscribirIndice(registro_));
  platform::SyncFolder(En(carpeta_, kAntes));
  // The index, whole, makes the entry one: until then it replaced nothing.
  platform::ReplaceDurably(En(carpeta_, kIndiceNuevo), En(carpeta_, kIndice));
  platform::SyncFolder(almacen_);
  // The index names what is kept from now on.
  platform::RemoveFileQuietly(En(carpeta_, kMarca));
}

void NuevaCopia::Keep(std::string_view token, const std::vector<tables::TableSwitch>& switches) {
  try {
    std::vector<std::string> guardados;
    for (const tables::TableSwitch& cambio : switches) {
      ArchivoCopiado archivo;
      archivo.tabla = cambio.table;
      archivo.ruta = cambio.replaced;
      archivo.existia = cambio.existed && cambio.oldContent;
      if (archivo.existia) {
        archivo.copia = std::string(kAntes) + "/" + cambio.table + ".DBF";
        archivo.tamanoAntes = cambio.oldContent->size;
        archivo.sha256Antes = cambio.oldContent->sha256;
        guardados.push_back(cambio.table + ".DBF");
      }
      archivo.queda = !cambio.removal;
      if (cambio.newContent) {
        archivo.tamanoDespues = cambio.newContent->size;
        archivo.sha256Despues = cambio.newContent->sha256;
      }
      registro_.archivos.push_back(std::move(archivo));
    }
    Crear(token, guardados);
    for (const tables::TableSwitch& cambio : switches) {
      if (!cambio.existed || !cambio.oldContent) continue;
      // From the switch's own copy set aside, never from the live table; a
      // failure names the table, not the hidden file it was read from.
      const fs::path copia = En(En(carpeta_, kAntes), cambio.table + ".DBF");
      try {
        platform::CopyToNewFile(cambio.old, copia);
      } catch (const platform::FileError& fallo) {
        throw pontexa::Error("no se puede guardar allí la tabla " + cambio.table + " (" + platform::Quoted(copia) +
                             "): " + fallo.Reason());
      }
    }
    Escribir();
  } catch (const pontexa::Error& fallo) {
    Fallar(Motivo(fallo));
  }
}

void NuevaCopia::Keep(std::string_view token, const fs::path& replaced, const fs::path& newContent) {
  try {
    ArchivoCopiado archivo;
    archivo.ruta = registro_.archivo;
    std::error_code error;
    archivo.existia = fs::exists(replaced, error);
    const std::string nombre = platform::Utf8(registro_.archivo.filename());
    if (archivo.existia) {
      archivo.copia = std::string(kAntes) + "/" + nombre;
      registro_.archivos.push_back(archivo);
      Crear(token, {nombre});
      const fs::path copia = En(En(carpeta_, kAntes), nombre);
      platform::CopyToNewFile(replaced, copia);
      const tables::FileDigest antes = tables::DigestOfFile(copia, tables::WithSha256::Yes);
      registro_.archivos.back().tamanoAntes = antes.size;
      registro_.archivos.back().sha256Antes = antes.sha256;
    } else {
      registro_.archivos.push_back(archivo);
      Crear(token, {});
    }
    const tables::FileDigest despues = tables::DigestOfFile(newContent, tables::WithSha256::Yes);
    ArchivoCopiado& guardado = registro_.archivos.back();
    guardado.queda = true;
    guardado.tamanoDespues = despues.size;
    guardado.sha256Despues = despues.sha256;
    Escribir();
  } catch (const pontexa::Error& fallo) {
    Fallar(Motivo(fallo));
  }
}

void NuevaCopia::Finished(std::string_view token, bool replaced) noexcept {
  if (carpeta_.empty() || token != registro_.sustitucion) {
    // Another run's switch, which this run's recovery has just finished.
    TerminarSustitucion(almacen_, token, replaced);
    return;
  }
  if (terminada_) return;
  terminada_ = true;
  if (!replaced) {
    Descartar();  // nothing was replaced: nothing to keep
    return;
  }
  try {
    Completar(carpeta_);
    registro_.resultado = kResultadoCorrecto;
  } catch (const pontexa::Error& fallo) {
    problema_ = "Lo que había antes está guardado en " + platform::Quoted(carpeta_ / std::string(kAntes)) +
                ", pero esa copia no se ha podido dar por terminada (" + Motivo(fallo) +
                ") y se lista como «sin terminar». Si quiere conservarla aparte, copie esa carpeta a otro lugar.";
  }
}

std::optional<CopiaGuardada> NuevaCopia::Terminar() noexcept {
  cerrojo_.reset();
  try {
    MantenerCopias(almacen_);
  } catch (...) {
    // Kept in order after the next transfer.
  }
  if (carpeta_.empty()) return std::nullopt;
  CopiaGuardada copia{carpeta_, 1, registro_.archivos, problema_};
  try {
    // Its place: after what another run made since, as historial lists it.
    const std::string nombre = platform::Utf8(carpeta_.filename());
    for (const fs::path& otra : Nombradas(almacen_)) {
      if (platform::Utf8(otra.filename()) <= nombre) break;
      std::error_code error;
      if (!fs::is_directory(fs::symlink_status(otra, error)) || LeerRegistro(otra).tieneIndice) ++copia.numero;
    }
  } catch (...) {
    // Its place is not known: the newest, as it was made last.
  }
  return copia;
}

}  // namespace pontexa::transferencia
