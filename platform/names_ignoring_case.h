#pragma once

// File names matched without regard to letter case, as Windows matches them:
// the one scan of a folder for the spellings of a name.

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace pontexa::platform {

// Whether two UTF-8 names are one name when letter case is ignored. Case is
// folded for the Latin letters (ASCII, Latin-1, Latin Extended-A), which hold
// every letter Windows-1252 has.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// Every entry of `folder` whose name is `fileName` in any letter case, in
// path order; none when the folder cannot be read.
std::vector<std::filesystem::path> AllSpellings(const std::filesystem::path& folder, std::string_view fileName);

// The entry of `folder` whose name equals `fileName` ignoring letter case
// (an exact match wins); nothing when there is none.
std::optional<std::filesystem::path> FindIgnoringCase(const std::filesystem::path& folder,
                                                      std::string_view fileName);

}  // namespace pontexa::platform
