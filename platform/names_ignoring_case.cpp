#include "platform/names_ignoring_case.h"

#include <algorithm>
#include <system_error>

#include "platform/detail/probes.h"
#include "platform/utf8_path.h"
#include "platform/wide_text.h"

namespace fs = std::filesystem;

namespace pontexa::platform {
namespace {

// The small letter of a Latin capital; anything else as it is.
char16_t Lower(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);  // not the sign ×
  if (c == 0x178) return 0xFF;  // Ÿ
  // Latin Extended-A pairs its capitals with the next code point, on even
  // code points in some runs and odd ones in others.
  const bool evenCapitals = (c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
  const bool oddCapitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
  if ((evenCapitals && c % 2 == 0) || (oddCapitals && c % 2 == 1)) return static_cast<char16_t>(c + 1);
  return c;
}

}  // namespace

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a == b) return true;
  const std::u16string wideA = Utf16FromUtf8(a);
  const std::u16string wideB = Utf16FromUtf8(b);
  return std::equal(wideA.begin(), wideA.end(), wideB.begin(), wideB.end(),
                    [](char16_t x, char16_t y) { return Lower(x) == Lower(y); });
}

std::vector<fs::path> AllSpellings(const fs::path& folder, std::string_view fileName) {
  std::vector<fs::path> found;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return found;
  for (const fs::directory_iterator end; it != end; it.increment(error)) {
    if (error) break;
    if (SameNameIgnoringCase(Utf8(it->path().filename()), fileName)) found.push_back(it->path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::optional<fs::path> FindIgnoringCase(const fs::path& folder, std::string_view fileName) {
  if (fileName.empty()) return std::nullopt;
  std::error_code error;
  const fs::path exact = folder / PathFromUtf8(fileName);
  const bool exists = fs::exists(fs::symlink_status(exact, error));
  if (!detail::SystemIgnoresCase()) {
    if (exists) return exact;
  } else if (!exists) {
    // The system compares names ignoring case itself: no spelling matches.
    // Else the one entry that matches is looked up below for its spelling.
    return std::nullopt;
  }
  const std::vector<fs::path> matches = AllSpellings(folder, fileName);
  if (matches.empty()) return std::nullopt;
  // Several spellings can live side by side off Windows: take the same one every time.
  return matches.front();
}

}  // namespace pontexa::platform
