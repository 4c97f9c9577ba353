#pragma once

// The two directions done by the transfer service, with Mirvane's exchange
// folder.

#include <filesystem>

#include "app/transferencias.h"
#include "tables/transfer_lock.h"

namespace pontexa::app {

class TransferenciasDelNucleo : public Transferencias {
 public:
  // C:\QORDA (as intercambio::Carpeta() finds it) and the usual wait for a
  // busy folder or SAGA file.
  TransferenciasDelNucleo();
  TransferenciasDelNucleo(std::filesystem::path carpeta, tables::LockWait espera);

  transferencia::Resultado Transferir(transferencia::Direccion direccion, const std::filesystem::path& archivo,
                                      Observador& observador) override;

 private:
  std::filesystem::path carpeta_;
  tables::LockWait espera_;
};

}  // namespace pontexa::app
