#pragma once

// The sample school as a transfer finds it: its SAGA file, and an exchange
// folder with the tables its export wrote and those Mirvane filled
// (DIASHORAST, SOLUC).

#include <filesystem>
#include <map>
#include <string>

#include "support/temp_folder.h"
#include "transferencia/transferencia.h"

namespace pontexa::test_support {

class CentroResuelto {
 public:
  CentroResuelto();

  const std::filesystem::path& Saga() const { return saga_; }
  const std::filesystem::path& Carpeta() const { return carpeta_; }
  std::filesystem::path operator/(std::string_view nombre) const { return temp_ / nombre; }

  // A request for this school's file and folder.
  transferencia::Peticion Pedir(transferencia::Direccion direccion,
                                transferencia::Modo modo = transferencia::Modo::Real) const;

  // Every file of the exchange folder, name and bytes (the transfers' lock
  // file aside, which is the lock's own).
  std::map<std::string, std::string> Tablas() const;

 private:
  TempFolder temp_;
  std::filesystem::path saga_ = temp_ / "instituto.xml";
  std::filesystem::path carpeta_ = temp_ / "QORDA";
};

}  // namespace pontexa::test_support
