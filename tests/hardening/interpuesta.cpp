/*
 * Returns the caller's environment entries with LD_PRELOAD appended, pointing at the preloaded
 * test library.
 */
#include "interpuesta.h"

namespace pontexa::test_support {

std::vector<std::pair<std::string, std::optional<std::string>>> ConLaBibliotecaInterpuesta(
    std::vector<std::pair<std::string, std::optional<std::string>>> asked) {
  // Appended last; any caller-supplied LD_PRELOAD entry is kept too, earlier in the list.
  asked.emplace_back("LD_PRELOAD", PONTEXA_PRELOAD_PATH);
  return asked;
}

}  // namespace pontexa::test_support
