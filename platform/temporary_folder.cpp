/*
 * Makes a folder with a random name inside the system's temporary folder, and removes it with
 * everything it holds when the object is destroyed.
 */
#include "platform/temporary_folder.h"

#include <string>
#include <system_error>

#include "platform/detail/system.h"
#include "platform/error.h"
#include "platform/temporary_names.h"
#include "platform/utf8_path.h"

namespace pontexa::platform {

namespace fs = std::filesystem;

namespace {
constexpr int kAttempts = 100;
}  // namespace

TemporaryFolder::TemporaryFolder(std::string_view prefix) {
  std::error_code error;
  const fs::path base = fs::temp_directory_path(error);
  if (error) {
    // The system's words, in Spanish (the library's are English): TMPDIR
    // naming a folder that is not there, for example.
    throw pontexa::Error("No se encuentra la carpeta temporal del sistema: " +
                         detail::SystemErrorText(detail::SystemError::FromErrorCode(error)));
  }
  detail::Failure failure;
  // Only a name already taken is worth another try; any other cause ends the loop, since a new
  // name would meet it too. When all 100 tries clash, failure keeps the last clash for the
  // message.
  for (int i = 0; i < kAttempts; ++i) {
    const fs::path candidate = base / PathFromUtf8(std::string(prefix) + RandomHex(16));
    failure = detail::TheSystem().CreateFolder(candidate);
    if (!failure) {
      path_ = candidate;
      return;
    }
    if (failure->cause != detail::Cause::Exists) break;
  }
  throw pontexa::Error("No se puede crear una carpeta temporal en " + Quoted(base) +
                       (failure ? ": " + detail::SystemErrorText(*failure) : std::string()));
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  // The error_code form keeps the destructor from throwing; whatever cannot be removed stays
  // behind.
  fs::remove_all(path_, ignored);
}

}  // namespace pontexa::platform
