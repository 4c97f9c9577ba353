#include "seams_de_prueba.h"

#include <cstdio>
#include <sstream>
#include <utility>

#include "platform/process.h"
#include "platform/utf8_path.h"

namespace pontexa::app {

VistaConSeams::VistaConSeams(Vista& real, std::optional<std::string> archivo, bool sinMensajes)
    : real_(real), archivo_(std::move(archivo)), sinMensajes_(sinMensajes) {}

VistaConSeams VistaConSeams::DesdeElEntorno(Vista& real) {
  return VistaConSeams(real, platform::GetEnv("PONTEXA_PRUEBA_ARCHIVO"),
                       platform::GetEnv("PONTEXA_PRUEBA_SIN_MENSAJES").value_or("") == "1");
}

std::optional<std::filesystem::path> VistaConSeams::ElegirArchivo(const OpcionesArchivo& opciones) {
  if (!archivo_) return real_.ElegirArchivo(opciones);
  if (archivo_->empty()) return std::nullopt;
  return platform::PathFromUtf8(*archivo_);
}

void VistaConSeams::MostrarMensaje(const Mensaje& mensaje) {
  if (!sinMensajes_) return real_.MostrarMensaje(mensaje);
  std::fprintf(stderr, "Mensaje: %s\n", mensaje.texto.c_str());
  if (!mensaje.nota.empty()) std::fprintf(stderr, "Nota: %s\n", mensaje.nota.c_str());
  std::istringstream lineas(mensaje.detalles);
  for (std::string linea; std::getline(lineas, linea);) std::fprintf(stderr, "  %s\n", linea.c_str());
  std::fflush(stderr);
}

void VistaConSeams::MostrarError(const std::string& texto) {
  if (!sinMensajes_) return real_.MostrarError(texto);
  std::fprintf(stderr, "Error: %s\n", texto.c_str());
  std::fflush(stderr);
}

OpcionesDelPrograma SeamsDelEntorno::Opciones() {
  OpcionesDelPrograma opciones;
  if (const auto otro = platform::GetEnv("PONTEXA_MIRVANE_INI"); otro && !otro->empty()) {
    opciones.archivoEstado = platform::PathFromUtf8(*otro);
  }
  opciones.vista = [this](Vista& real) -> Vista& { return vista_.emplace(VistaConSeams::DesdeElEntorno(real)); };
  return opciones;
}

}  // namespace pontexa::app
