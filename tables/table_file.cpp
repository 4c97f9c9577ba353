/*
 * Builds a table's .DBF file name and looks it up in a folder without regard to letter case.
 */
#include "tables/table_file.h"

#include <string>

#include "platform/names_ignoring_case.h"

namespace fs = std::filesystem;

namespace pontexa::tables {

std::optional<fs::path> FindTableFile(const fs::path& folder, std::string_view tableName) {
  std::string fileName(tableName);
  // The size test keeps a bare ".DBF" from counting as having the extension: "soluc.dbf" is kept
  // as it is, and "SOLUC" becomes "SOLUC.DBF".
  const bool hasExtension =
      fileName.size() > 4 && platform::SameNameIgnoringCase(fileName.substr(fileName.size() - 4), ".DBF");
  if (!hasExtension) fileName += ".DBF";
  return platform::FindIgnoringCase(folder, fileName);
}

}  // namespace pontexa::tables
