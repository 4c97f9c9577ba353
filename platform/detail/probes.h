#pragma once

// Each system's own answers for the portable code of this layer: what stands
// at a path, and the few checks only the system can make. They look and
// touch nothing.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/detail/system.h"

namespace pontexa::platform::detail {

enum class EntryKind : unsigned char { Missing, File, Folder, Link, Socket, Pipe, Device, Unknown };

// What stands at `path`, its last link not followed.
EntryKind KindAt(const std::filesystem::path& path);

// Why this user may not create files in `folder`; nothing when it may.
Failure FolderRefusesNewFiles(const std::filesystem::path& folder);

// Why this user may not open the existing file `path` for writing; nothing
// when it may.
Failure FileRefusesWriting(const std::filesystem::path& path);

// What only the system knows against replacing the regular file `path`:
// immutable or append-only (Linux), open in another program (Windows).
// Throws pontexa::Error (FileInUseError for the latter) starting with `what`.
void RequireReplaceableHere(const std::filesystem::path& path, const std::string& what);

// Gives `path` (a new file of ours, about to replace `model`) the owner of
// `model` where this user may (root saving someone's file; the mode is
// copied by the caller); nothing on Windows. Harmless when it fails.
void TakeOwnerOf(const std::filesystem::path& path, const std::filesystem::path& model);

// Whether the system itself matches file names ignoring letter case (Windows).
bool SystemIgnoresCase();

// Whether the system refuses to rename a file while any handle has it open
// (Windows), a lock of our own included.
bool RenameNeedsClosedFiles();

// A hint that `length` bytes at `data`, about to be filled from a file, are
// better served by large pages; nothing happens where it is not taken.
void AdviseLargePages(char* data, std::size_t length);

}  // namespace pontexa::platform::detail
