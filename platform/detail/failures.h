#pragma once

// How the file layer turns a system's failure into the user's sentence.

#include <filesystem>
#include <string>

#include "platform/detail/system.h"
#include "platform/files.h"
#include "platform/utf8_path.h"

namespace pontexa::platform::detail {

// "<what> '<path>': <the system's reason>", with the reason kept apart.
[[noreturn]] inline void Throw(const std::string& what, const std::filesystem::path& path, const SystemError& error) {
  std::string reason = SystemErrorText(error);
  throw FileError(what + " " + Quoted(path) + ": " + reason, reason);
}

}  // namespace pontexa::platform::detail
