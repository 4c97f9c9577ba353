#pragma once

// Looking at files without touching them: where links lead, whether a file
// may be replaced, whether a folder takes new files. Nothing here creates,
// opens for writing or changes anything, times included, so a dry run may
// ask all of it.

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/error.h"

namespace pontexa::platform {

// The file a path finally names: symbolic links followed (relative ones from
// their own folder) up to the first entry that is not a link, which need not
// exist. A path that is no link is returned as it is. Links that loop, or
// more of them in a row than the system follows, throw FileError naming
// `path`, with the system's words for it as the reason.
std::filesystem::path FinalTarget(const std::filesystem::path& path);
// The same, reporting a loop in `error` (and returning `path`) instead.
std::filesystem::path FinalTarget(const std::filesystem::path& path, std::error_code& error);

// Whether `path` (links followed) is a file the user marked read-only: no
// write permission for anyone on POSIX, the read-only attribute on Windows.
// A folder or a missing file is not.
bool IsReadOnlyFile(const std::filesystem::path& path);

// Throws pontexa::Error naming `path` with the reason when renaming another
// file over it, or moving it aside, would fail for a reason known in advance:
// a folder or other non-regular file, read-only, immutable or append-only,
// or (on Windows) open in another program. A missing file passes.
void RequireReplaceable(const std::filesystem::path& path);

// What RequireReplaceable throws for a file another program has open.
class FileInUseError : public Error {
 public:
  using Error::Error;
};

// Whether this user may create and rename files in `folder`.
bool FolderTakesNewFiles(const std::filesystem::path& folder);

// Why this user may not create files in `folder`, in the system's words;
// empty when it may.
std::string WhyFolderTakesNoNewFiles(const std::filesystem::path& folder);

}  // namespace pontexa::platform
