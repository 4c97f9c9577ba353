#pragma once

// The file of a table, found without regard to letter case, as on Windows.

#include <filesystem>
#include <optional>
#include <string_view>

namespace pontexa::tables {

// "SOLUC" -> the existing SOLUC.DBF (any letter case) in `folder`.
std::optional<std::filesystem::path> FindTableFile(const std::filesystem::path& folder,
                                                   std::string_view tableName);

}  // namespace pontexa::tables
