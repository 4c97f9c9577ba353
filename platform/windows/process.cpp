// The program and its environment, on Windows.

#include <windows.h>

#include <ctime>

#include "platform/error.h"
#include "platform/process.h"
#include "platform/utf8_path.h"
#include "platform/wide_text.h"
#include "platform/windows_drive.h"

namespace fs = std::filesystem;

namespace pontexa::platform {
namespace {

// The shell32 declaration this needs, resolved at run time so that the
// executable links to nothing beyond kernel32.
using CommandLineToArgvWFunction = wchar_t** (WINAPI*)(const wchar_t*, int*);

}  // namespace

std::optional<LocalTime> ToLocalTime(std::int64_t secondsSinceEpoch) {
  const __time64_t instant = secondsSinceEpoch;
  std::tm parts{};
  if (_localtime64_s(&parts, &instant) != 0) return std::nullopt;
  return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  const HMODULE shell = LoadLibraryW(L"shell32.dll");
  const auto split = shell != nullptr ? reinterpret_cast<CommandLineToArgvWFunction>(
                                            reinterpret_cast<void*>(GetProcAddress(shell, "CommandLineToArgvW")))
                                      : nullptr;
  int count = 0;
  wchar_t** wide = split != nullptr ? split(GetCommandLineW(), &count) : nullptr;
  if (wide == nullptr) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(Utf8FromWide(wide[i]));
  LocalFree(wide);
  return args;
}

fs::path ExecutablePath() {
  // Long paths (beyond MAX_PATH) need a bigger buffer: the call fills it
  // completely when the name does not fit.
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return fs::path();
    if (length < buffer.size()) return fs::path(buffer.substr(0, length));
    if (buffer.size() >= 32768) return fs::path();
    buffer.resize(buffer.size() * 2);
  }
}

std::optional<char> NativeDecimalSeparator() {
  wchar_t separator[8] = {};
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8) > 0 && separator[0] < 0x80)
    return static_cast<char>(separator[0]);
  return std::nullopt;
}

std::optional<std::string> GetEnv(const char* name) {
  // The wide environment holds names and values exactly; the narrow one is
  // in the ANSI code page.
  const std::wstring wideName = WideFromUtf8(name);
  std::wstring value(256, L'\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (length < value.size()) return Utf8FromWide(std::wstring_view(value.data(), length));
    value.resize(length);  // length counts the terminating null here
  }
}

fs::path UserDataFolder(std::string_view name) {
  const auto local = GetEnv("LOCALAPPDATA");
  if (!local || local->empty()) throw Error("No se sabe dónde guardar los datos de " + std::string(name) + ": falta la variable LOCALAPPDATA");
  return PathFromUtf8(*local) / PathFromUtf8(name);
}

fs::path DriveCRoot() { return fs::path("C:\\"); }

}  // namespace pontexa::platform
