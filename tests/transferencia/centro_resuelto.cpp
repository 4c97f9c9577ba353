#include "centro_resuelto.h"

#include "platform/utf8_path.h"
#include "tables/transfer_lock.h"

namespace fs = std::filesystem;

namespace pontexa::test_support {

CentroResuelto::CentroResuelto() {
  fs::create_directory(carpeta_);
  fs::copy_file(SourceDir() / "ejemplos/saga/instituto.xml", saga_);
  transferencia::Transferir(Pedir(transferencia::Direccion::Exportar));
  for (const char* tabla : {"DIASHORAST.DBF", "SOLUC.DBF"}) {
    fs::copy_file(SourceDir() / "ejemplos/qorda" / tabla, carpeta_ / tabla, fs::copy_options::overwrite_existing);
  }
}

transferencia::Peticion CentroResuelto::Pedir(transferencia::Direccion direccion, transferencia::Modo modo) const {
  return {.direccion = direccion, .modo = modo, .archivo = saga_, .carpeta = carpeta_, .ajustes = {','}};
}

std::map<std::string, std::string> CentroResuelto::Tablas() const {
  std::map<std::string, std::string> tablas;
  for (const auto& entrada : fs::directory_iterator(carpeta_)) {
    if (entrada.path().filename() == tables::kTransferLockName) continue;
    tablas[platform::Utf8(entrada.path().filename())] = ReadBytes(entrada.path());
  }
  return tablas;
}

}  // namespace pontexa::test_support
