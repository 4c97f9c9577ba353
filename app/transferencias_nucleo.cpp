/*
 * Turns each call into one transferencia::Peticion, from the folder and lock wait fixed at
 * construction plus the direction, file and observer given, and hands it to
 * transferencia::Transferir.
 */
#include "app/transferencias_nucleo.h"

#include <utility>

#include "intercambio/carpeta.h"
#include "text/numbers.h"
#include "transferencia/transferencia.h"

namespace pontexa::app {

// Delegates with the folder intercambio::Carpeta finds and a default-constructed wait.
TransferenciasDelNucleo::TransferenciasDelNucleo() : TransferenciasDelNucleo(intercambio::Carpeta(), {}) {}

TransferenciasDelNucleo::TransferenciasDelNucleo(std::filesystem::path carpeta, tables::LockWait espera)
    : carpeta_(std::move(carpeta)), espera_(std::move(espera)) {}

transferencia::Resultado TransferenciasDelNucleo::Transferir(transferencia::Direccion direccion,
                                                             const std::filesystem::path& archivo,
                                                             Observador& observador) {
  transferencia::Peticion peticion;
  peticion.direccion = direccion;
  peticion.archivo = archivo;
  peticion.carpeta = carpeta_;
  // Read from the environment on every call rather than kept in the object.
  peticion.ajustes = text::RegionalSettings::FromEnvironment();
  peticion.espera = espera_;
  // Stored by address; the reference only has to stay valid for this synchronous call.
  peticion.observador = &observador;
  return transferencia::Transferir(peticion);
}

}  // namespace pontexa::app
