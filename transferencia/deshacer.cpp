#include "transferencia/deshacer.h"

#include <string>
#include <system_error>

#include "intercambio/tablas.h"
#include "platform/file_replacement.h"
#include "platform/files.h"
#include "platform/utf8_path.h"
#include "tables/table_file.h"
#include "tables/table_replacement.h"

namespace fs = std::filesystem;

namespace pontexa::transferencia {
namespace {

std::string Numero(std::size_t n) { return std::to_string(n); }

// The entry `numero` of the store, whole and readable, its kept files what
// the index says they are.
Entrada EntradaSana(const fs::path& almacen, std::size_t numero) {
  std::vector<Entrada> entradas = LeerCopias(almacen);
  if (numero == 0 || numero > entradas.size()) {
    throw pontexa::Error(entradas.empty() ? "No hay ninguna transferencia guardada en " + platform::Quoted(almacen)
                                          : "No hay ninguna transferencia número " + Numero(numero) + " en " +
                                                platform::Quoted(almacen) + ": hay " + Numero(entradas.size()) +
                                                " (pontexa-cli historial las muestra)");
  }
  Entrada entrada = std::move(entradas[numero - 1]);
  const std::string cual = "La copia de la transferencia número " + Numero(numero) + " (" +
                           platform::Quoted(entrada.carpeta) + ")";
  if (!entrada.registro) throw pontexa::Error(cual + " está dañada: " + entrada.problema + ". No se ha cambiado nada.");
  for (const ArchivoCopiado& archivo : entrada.registro->archivos) {
    if (!archivo.existia) continue;
    const fs::path copia = entrada.carpeta / platform::PathFromUtf8(archivo.copia);
    std::optional<Huella> huella;
    try {
      huella = HuellaDe(copia);
    } catch (const pontexa::Error& fallo) {
      throw pontexa::Error(cual + " está dañada: " + fallo.what() + ". No se ha cambiado nada.");
    }
    if (huella->sha256 != archivo.sha256Antes || huella->tamano != archivo.tamanoAntes) {
      throw pontexa::Error(cual + " está dañada: " + platform::Quoted(copia) +
                           " ya no es el archivo que se guardó (su SHA-256 no coincide). No se ha cambiado nada.");
    }
  }
  return entrada;
}

// Whether what stands at `ruta` now is what the transfer left there.
bool SigueComoQuedo(const ArchivoCopiado& archivo, const std::optional<fs::path>& ruta) {
  if (!ruta) return !archivo.queda;
  // A transfer that never finished recorded nothing after it: whether the
  // file changed since cannot be told.
  if (!archivo.queda || archivo.sha256Despues.empty()) return false;
  const Huella ahora = HuellaDe(*ruta);
  return ahora.tamano == archivo.tamanoDespues && ahora.sha256 == archivo.sha256Despues;
}

void RefusarCambiados(std::size_t numero, const std::vector<fs::path>& cambiados) {
  if (cambiados.empty()) return;
  std::string lista;
  for (const fs::path& ruta : cambiados) lista += (lista.empty() ? "" : ", ") + platform::Quoted(ruta);
  throw CambiadosDespues("No se deshace la transferencia número " + Numero(numero) +
                             ": después de ella ha cambiado " + lista +
                             ". Deshacerla perdería esos cambios; para restaurar de todos modos, use --forzar. "
                             "No se ha cambiado nada.",
                         cambiados);
}

Registro RegistroDelDeshacer(const Entrada& entrada) {
  Registro registro;
  registro.direccion = "deshacer";
  registro.archivo = entrada.registro->archivo;
  registro.carpeta = entrada.registro->carpeta;
  registro.deshace = platform::Utf8(entrada.carpeta.filename());
  return registro;
}

void DeshacerTablas(const PeticionDeshacer& peticion, const fs::path& almacen, const Entrada& entrada,
                    ResultadoDeshacer& resultado) {
  const Registro& registro = *entrada.registro;
  const fs::path& carpeta = registro.carpeta;
  std::error_code error;
  if (!fs::is_directory(carpeta, error)) {
    throw pontexa::Error("No existe la carpeta de intercambio " + platform::Quoted(carpeta) +
                         " de la transferencia número " + Numero(peticion.numero) + ". No se ha cambiado nada.");
  }
  // As an export: one transfer at a time in the folder, an interrupted
  // switch finished first.
  const tables::TransferLock reserva =
      tables::TransferLock::ForExchangeFolder(carpeta, tables::TransferLock::Use::Write, peticion.espera);
  tables::TableReplacement reemplazo(carpeta);

  // Only the export's own tables: an index that named SOLUC (or anything
  // else) would make the undo replace what no transfer wrote.
  for (const ArchivoCopiado& archivo : registro.archivos) {
    bool exportada = false;
    for (const tables::TableLayout* layout : intercambio::TablasExportadas()) exportada |= layout->name == archivo.tabla;
    if (!exportada) {
      throw pontexa::Error("La copia de la transferencia número " + Numero(peticion.numero) + " (" +
                           platform::Quoted(entrada.carpeta) + ") está dañada: nombra la tabla " + archivo.tabla +
                           ", que Pontexa no escribe. No se ha cambiado nada.");
    }
  }

  std::vector<fs::path> cambiados;
  for (const ArchivoCopiado& archivo : registro.archivos) {
    const std::optional<fs::path> ahora = tables::FindTableFile(carpeta, archivo.tabla);
    if (!SigueComoQuedo(archivo, ahora)) cambiados.push_back(ahora.value_or(carpeta / (archivo.tabla + ".DBF")));
  }
  if (!peticion.forzar) RefusarCambiados(peticion.numero, cambiados);

  for (const ArchivoCopiado& archivo : registro.archivos) {
    if (archivo.existia) {
      // A copy, never a link: Mirvane rewrites its tables in place, and the
      // kept file must stay as it was.
      platform::CopyToNewFile(entrada.carpeta / platform::PathFromUtf8(archivo.copia),
                              reemplazo.StagingPath(archivo.tabla));
      resultado.puestos.push_back(carpeta / (archivo.tabla + ".DBF"));
    } else {
      reemplazo.StageRemoval(archivo.tabla);
      if (tables::FindTableFile(carpeta, archivo.tabla)) resultado.quitados.push_back(carpeta / (archivo.tabla + ".DBF"));
    }
  }
  std::optional<NuevaCopia> copia;
  reemplazo.Commit([&](const std::vector<tables::TableSwitch>& cambios) {
    copia.emplace(almacen, RegistroDelDeshacer(entrada));
    for (const tables::TableSwitch& cambio : cambios)
      copia->Guardar(cambio.table, cambio.replaced, cambio.oldContent, cambio.newContent);
    copia->Asegurar();
  });
  copia->Terminar(nullptr, 0);
  resultado.copia = copia->Carpeta();
  resultado.numeroDeCopia = 1;
}

void DeshacerArchivo(const PeticionDeshacer& peticion, const fs::path& almacen, const Entrada& entrada,
                     ResultadoDeshacer& resultado) {
  const ArchivoCopiado& archivo = entrada.registro->archivos.front();
  if (entrada.registro->archivos.size() != 1 || !archivo.existia) {
    throw pontexa::Error("La copia de la transferencia número " + Numero(peticion.numero) + " (" +
                         platform::Quoted(entrada.carpeta) +
                         ") no guarda un archivo de SAGA que se pueda poner de nuevo. No se ha cambiado nada.");
  }
  // As an import: the file locked from before it is read until it is saved.
  const tables::TransferLock reserva = tables::TransferLock::ForSagaFile(archivo.ruta, peticion.espera);
  std::error_code error;
  const std::optional<fs::path> ahora =
      fs::exists(archivo.ruta, error) ? std::optional<fs::path>(archivo.ruta) : std::nullopt;
  if (!peticion.forzar && !SigueComoQuedo(archivo, ahora)) RefusarCambiados(peticion.numero, {archivo.ruta});

  const std::string antes = platform::ReadFile(entrada.carpeta / platform::PathFromUtf8(archivo.copia));
  NuevaCopia copia(almacen, RegistroDelDeshacer(entrada));
  copia.Guardar("", archivo.ruta);
  copia.Asegurar();
  platform::AtomicFile guardado(archivo.ruta);
  guardado.Write(antes);
  guardado.Commit();
  copia.Terminar(nullptr, 0);
  resultado.puestos.push_back(archivo.ruta);
  resultado.copia = copia.Carpeta();
  resultado.numeroDeCopia = 1;
}

}  // namespace

ResultadoDeshacer Deshacer(const PeticionDeshacer& peticion) {
  const fs::path almacen = peticion.copias.empty() ? CarpetaDeCopias() : peticion.copias;
  const Entrada entrada = EntradaSana(almacen, peticion.numero);
  ResultadoDeshacer resultado;
  resultado.deshecha = entrada.carpeta;
  resultado.registro = *entrada.registro;
  if (entrada.registro->SustituyoTablas()) {
    DeshacerTablas(peticion, almacen, entrada, resultado);
  } else {
    DeshacerArchivo(peticion, almacen, entrada, resultado);
  }
  return resultado;
}

}  // namespace pontexa::transferencia
