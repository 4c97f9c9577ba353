#pragma once

// One transfer's copy of what it replaces, made by the switch of the tables
// or the save of the SAGA file itself (it is their keeper): for an export, an
// import and an undo alike.
//
// Keep(), just before the commit point: the entry's folder, the kept files
// (copies of their own, read from the switch's copy set aside or from the
// file about to be replaced), the warnings, and the index saying "sin
// terminar", with what each file was and will be, all on disk. A failure
// there stops the transfer with nothing replaced: "No se puede guardar la
// copia de lo que se va a sustituir en '...': <why>. No se ha cambiado
// nada." Finished(), while the journal still decides: done, the index says
// "correcto"; undone, the entry goes. Finished() for another switch (a
// recovery of this run finishing an interrupted one) completes or removes
// that switch's entry in the same store.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_replacement.h"
#include "platform/locks.h"
#include "tables/table_replacement.h"
#include "transferencia/copias.h"

namespace pontexa::transferencia {

class Informe;

class NuevaCopia final : public tables::SwitchKeeper, public platform::ReplacedFileKeeper {
 public:
  // `base`: the direction, the SAGA file and the exchange folder, the
  // warnings' count and, for an undo, the entry it undoes. `informe`: the
  // run's warnings (none for an undo).
  NuevaCopia(std::filesystem::path almacen, Registro base, const Informe* informe);
  ~NuevaCopia() override;
  NuevaCopia(const NuevaCopia&) = delete;
  NuevaCopia& operator=(const NuevaCopia&) = delete;

  // The tables' switch.
  void Keep(std::string_view token, const std::vector<tables::TableSwitch>& switches) override;
  // The SAGA file's save.
  void Keep(std::string_view token, const std::filesystem::path& replaced,
            const std::filesystem::path& newContent) override;
  void Finished(std::string_view token, bool replaced) noexcept override;

  // Once the transfer returned: the store kept in order and the entry as the
  // result tells it; nothing when nothing was kept.
  std::optional<CopiaGuardada> Terminar() noexcept;

 private:
  void Crear(std::string_view token, const std::vector<std::string>& guardados);
  void Escribir();
  // The entry made so far goes.
  void Descartar() noexcept;
  [[noreturn]] void Fallar(const std::string& motivo);

  std::filesystem::path almacen_;
  Registro registro_;
  const Informe* informe_;
  std::filesystem::path carpeta_;  // the entry, once made
  std::optional<platform::LockFile> cerrojo_;
  bool terminada_ = false;
  std::string problema_;
};

}  // namespace pontexa::transferencia
