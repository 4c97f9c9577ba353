// What Windows tells about files without touching them.

#include <windows.h>

#include <string>

#include "platform/detail/probes.h"
#include "platform/detail/system_text.h"
#include "platform/file_probes.h"

namespace fs = std::filesystem;

namespace pontexa::platform {
namespace {

using detail::Cause;
using detail::Failure;
using detail::SystemError;

SystemError Refusal(DWORD error) {
  return {error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Cause::Missing : Cause::Denied,
          SystemError::Numbering::Native, error};
}

// Rights on Windows are ACLs the attributes do not show: the object's own
// security checked against this process, as the system would check an open
// asking for `rights`. Under Wine the security follows the POSIX mode bits.
Failure AccessRefused(const fs::path& path, DWORD rights) {
  constexpr SECURITY_INFORMATION kWhat =
      OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  DWORD needed = 0;
  GetFileSecurityW(path.c_str(), kWhat, nullptr, 0, &needed);
  if (needed == 0) return std::nullopt;  // no security to ask (FAT): the open decides
  std::string security(needed, '\0');
  if (!GetFileSecurityW(path.c_str(), kWhat, security.data(), needed, &needed)) return std::nullopt;
  HANDLE process = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &process)) return std::nullopt;
  HANDLE token = nullptr;
  const BOOL duplicated = DuplicateToken(process, SecurityImpersonation, &token);
  CloseHandle(process);
  if (!duplicated) return std::nullopt;
  GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
  DWORD wanted = rights;
  MapGenericMask(&wanted, &mapping);
  PRIVILEGE_SET privileges{};
  DWORD privilegesLength = sizeof privileges;
  DWORD granted = 0;
  BOOL allowed = TRUE;
  const BOOL checked = AccessCheck(security.data(), token, wanted, &mapping, &privileges, &privilegesLength, &granted,
                                   &allowed);
  CloseHandle(token);
  if (checked && !allowed) return Refusal(ERROR_ACCESS_DENIED);
  return std::nullopt;
}

}  // namespace

bool IsReadOnlyFile(const fs::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
         (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

namespace detail {

EntryKind KindAt(const fs::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? EntryKind::Missing : EntryKind::Unknown;
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return EntryKind::Link;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::Folder;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return EntryKind::Device;
  return EntryKind::File;
}

// Opening the folder to add a file to it is what the system checks when a
// file is created there (on Windows itself); its security and its volume are
// looked at too, for Wine, which lets that open through whatever the mode.
// Nothing is created, so no time of the folder changes.
Failure FolderRefusesNewFiles(const fs::path& folder) {
  const HANDLE handle = CreateFileW(folder.c_str(), FILE_ADD_FILE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Refusal(GetLastError());
  DWORD flags = 0;
  const BOOL known = GetVolumeInformationByHandleW(handle, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0);
  CloseHandle(handle);
  if (known && (flags & FILE_READ_ONLY_VOLUME) != 0) return Refusal(ERROR_WRITE_PROTECT);
  return AccessRefused(folder, FILE_ADD_FILE | FILE_TRAVERSE);
}

Failure FileRefusesWriting(const fs::path& path) {
  if (IsReadOnlyFile(path)) return Refusal(ERROR_ACCESS_DENIED);
  return AccessRefused(path, FILE_WRITE_DATA);
}

// Windows refuses to rename a file another program has open. An exclusive
// open finds that now; it is closed at once, as it would refuse our rename too.
void RequireReplaceableHere(const fs::path& path, const std::string& what) {
  const HANDLE handle =
      CreateFileW(path.c_str(), GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION) throw FileInUseError(what + ": está en uso por otro programa");
    throw Error(what + ": " + NativeErrorText(error));
  }
  CloseHandle(handle);
}

bool SystemIgnoresCase() { return true; }

bool RenameNeedsClosedFiles() { return true; }

// A new file takes its folder's rights. Those of the file it replaces are not
// copied over: under Wine any security given to a file sets its POSIX mode to
// 0775, whatever it grants, where the file created keeps Wine's 0644.
void TakeOwnerOf(const fs::path&, const fs::path&) {}

void AdviseLargePages(char*, std::size_t) {}

}  // namespace detail
}  // namespace pontexa::platform
