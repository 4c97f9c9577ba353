#include <windows.h>

#include <charconv>
#include <string>

#include "platform/detail/system_text.h"
#include "platform/wide_text.h"

namespace pontexa::platform::detail {

// The system's own text for a GetLastError() code, in the user's Windows
// language (FormatMessageW), without its trailing period and line break.
std::string NativeErrorText(unsigned long code) {
  wchar_t* buffer = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length > 0 && buffer != nullptr ? std::wstring(buffer, length) : std::wstring();
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.'))
    text.pop_back();
  if (text.empty()) {
    char number[16];
    const auto end = std::to_chars(number, number + sizeof number, code).ptr;
    return "Error del sistema " + std::string(number, end);
  }
  return Utf8FromWide(text);
}

}  // namespace pontexa::platform::detail
