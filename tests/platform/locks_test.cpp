#include "platform/locks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "record_lock_child.h"
#endif

#include "platform/error.h"
#include "platform/utf8_path.h"
#include "support/faults.h"
#include "support/temp_folder.h"
#include "support/usuario_comun.h"

namespace fs = std::filesystem;

namespace pontexa::platform {
namespace {

using test_support::ReadBytes;
using test_support::TempFolder;
using test_support::WriteBytes;

// The byte Pontexa.exe locks with LockFileEx, which Wine turns into a POSIX
// record lock: both builds must lock this one.
constexpr std::uint64_t kWindowsLockByte = 0x7FFFFFFF00000000ULL;

std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.push_back(Utf8(entry.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileLock, IsExclusiveUntilReleased) {
  TempFolder folder;
  const fs::path table = folder / "SOLUC.DBF";
  WriteBytes(table, "x");
  std::optional<FileLock> first = FileLock::TryExclusive(table);
  ASSERT_TRUE(first.has_value());
  EXPECT_FALSE(FileLock::TryExclusive(table).has_value());
  first.reset();
  EXPECT_TRUE(FileLock::TryExclusive(table).has_value());
  EXPECT_THROW(FileLock::TryExclusive(folder / "missing.dbf"), Error);
  EXPECT_EQ(ReadBytes(table), "x");  // locking reads and writes nothing
}

TEST(LockFile, IsExclusiveAndLeavesNothingOnceReleased) {
  TempFolder folder;
  const fs::path path = folder / "PONTEXA.BLOQUEO";
  {
    std::optional<LockFile> held = LockFile::TryAcquire(path);
    ASSERT_TRUE(held.has_value());
    EXPECT_FALSE(LockFile::TryAcquire(path).has_value());  // another holder, this process or not
    LockFile moved = std::move(*held);
    held.reset();  // a moved-from lock lets go of nothing
    EXPECT_FALSE(LockFile::TryAcquire(path).has_value());
  }
  EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{});
  for (int round = 0; round < 3; ++round) EXPECT_TRUE(LockFile::TryAcquire(path).has_value());
  EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{});
}

// A failed operation of the lock itself: it is refused or taken, and once
// let go nothing stays, except an empty file nobody locked (the lock call
// failed: it is not ours to remove) or whose removal failed; the next holder
// removes it. Windows removes its file at the close even then.
TEST(LockFile, AFailingOperationLeavesNothingButAnEmptyFileTheNextHolderRemoves) {
  using faults::Operation;
  const std::vector<std::string> none, unremoved{"PONTEXA.BLOQUEO"};
#ifdef _WIN32
  const std::vector<std::string>& afterFailedRemoval = none;
#else
  const std::vector<std::string>& afterFailedRemoval = unremoved;
#endif
  const struct {
    Operation failing;
    bool taken;
    const std::vector<std::string>& left;
  } cases[] = {
      {Operation::Open, false, none},
      {Operation::Lock, false, unremoved},
      {Operation::Remove, true, afterFailedRemoval},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.failing));
    TempFolder folder;
    const fs::path path = folder / "PONTEXA.BLOQUEO";
    {
      faults::Scoped fault([&](Operation op, const std::string&) { return op == c.failing; });
      try {
        EXPECT_EQ(LockFile::TryAcquire(path).has_value(), c.taken);
      } catch (const LockFileError& error) {
        EXPECT_FALSE(c.taken) << error.what();
        EXPECT_NE(std::string(error.what()).find("PONTEXA.BLOQUEO"), std::string::npos) << error.what();
      }
    }
    EXPECT_EQ(Entries(folder.Path()), c.left);
    EXPECT_TRUE(LockFile::TryAcquire(path).has_value());
    EXPECT_EQ(Entries(folder.Path()), none);
  }
}

// Whatever is not a file where the lock file goes: the real run and the dry
// run's check say what it is, in the same words, and leave it.
TEST(LockFile, WhatStandsInItsPlaceIsNamedAndLeft) {
  struct Case {
    std::string what;
    std::string says;
  };
  std::vector<Case> cases = {{"carpeta", "es una carpeta, no un archivo"}};
#ifndef _WIN32
  cases.push_back({"enlace", "es un enlace simbólico"});
  cases.push_back({"enlace roto", "es un enlace simbólico"});
  cases.push_back({"socket", "es un socket"});
  cases.push_back({"tubería", "es una tubería"});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const fs::path path = folder / "PONTEXA.BLOQUEO";
    WriteBytes(folder / "otro", "de otro");
    if (c.what == "carpeta") fs::create_directory(path);
#ifndef _WIN32
    if (c.what == "enlace") fs::create_symlink("otro", path);
    if (c.what == "enlace roto") fs::create_symlink("nada", path);
    if (c.what == "tubería") {
      ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    }
    int socket = -1;
    if (c.what == "socket") {
      socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      const std::string name = path.string();
      ASSERT_LT(name.size(), sizeof address.sun_path);
      std::copy(name.begin(), name.end(), address.sun_path);
      ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }
#endif
    const std::vector<std::string> before = Entries(folder.Path());
    std::string real, dry;
    try {
      LockFile::TryAcquire(path);
    } catch (const LockFileError& error) {
      real = error.what();
      EXPECT_EQ(error.WhatKind(), LockFileError::Kind::NotAFile);
    }
    try {
      RequireLockFilePossible(path);
    } catch (const LockFileError& error) {
      dry = error.what();
    }
    EXPECT_TRUE(real.starts_with("No se puede usar el archivo de bloqueo " + Quoted(path) + ": ")) << real;
    EXPECT_NE(real.find(c.says), std::string::npos) << real;
    EXPECT_EQ(dry, real);
    EXPECT_EQ(Entries(folder.Path()), before);
    EXPECT_EQ(ReadBytes(folder / "otro"), "de otro");
#ifndef _WIN32
    if (socket >= 0) ::close(socket);
#endif
  }
}

TEST(LockFile, TheDryRunsCheckPassesWhereTheLockCanBeTakenAndCreatesNothing) {
  TempFolder folder;
  const fs::path path = folder / "PONTEXA.BLOQUEO";
  const auto before = fs::last_write_time(folder.Path());
  RequireLockFilePossible(path);
  EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{});
  EXPECT_EQ(fs::last_write_time(folder.Path()), before);
}

#ifndef _WIN32  // the rights of POSIX folders and files; the stand-ins of Wine's locks

// Folders a common user may read and enter but not write.
constexpr fs::perms kReadAndEnter = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec;

// The dry run's check, then the real lock, which must agree: throws the real
// run's LockFileError (the dry run having said the same) or returns once the
// lock was taken and let go (the dry run having passed).
void CheckThenTake(const fs::path& path) {
  std::string dry;
  try {
    RequireLockFilePossible(path);
  } catch (const LockFileError& error) {
    dry = error.what();
  }
  try {
    if (!LockFile::TryAcquire(path)) throw Error("busy");
  } catch (const LockFileError& error) {
    if (dry != error.what()) throw Error("the dry run said '" + dry + "'");
    if (error.WhatKind() != LockFileError::Kind::CannotCreate) throw Error("not CannotCreate: " + dry);
    throw;
  }
  if (!dry.empty()) throw Error("the dry run refused: " + dry);
}

// The open's own reason, not a later one: "Permiso denegado", never "No
// existe el archivo o la carpeta"; the dry run's check says the same and,
// like the real run, creates nothing.
TEST(LockFile, AFolderThatTakesNoFilesGivesTheSystemsReason) {
  TempFolder folder;
  const fs::path path = folder / "PONTEXA.BLOQUEO";
  test_support::AbrirATodos(folder.Path());
  fs::permissions(folder.Path(), kReadAndEnter);
  const auto before = fs::last_write_time(folder.Path());
  const test_support::ResultadoComun r = test_support::ComoUsuarioComun([&] { CheckThenTake(path); });
  fs::permissions(folder.Path(), fs::perms::owner_all);
  if (!r.omitido.empty()) GTEST_SKIP() << r.omitido;
  EXPECT_EQ(r.fallo, "No se puede crear el archivo de bloqueo " + Quoted(path) + ": Permiso denegado");
  EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{});
  EXPECT_EQ(fs::last_write_time(folder.Path()), before);
}

// An older version kept its lock file for ever, made by whichever user ran
// first: another user, who may not write it, removes it (nobody holds it)
// and takes a lock file of its own; where the folder lets nobody remove it,
// it is as a lock file that cannot be made.
TEST(LockFile, AStaleLockFileThisUserMayNotWriteIsMadeAnew) {
  for (const bool folderOpen : {true, false}) {
    SCOPED_TRACE(folderOpen ? "folder open to all" : "read-only folder");
    TempFolder folder;
    const fs::path path = folder / "PONTEXA.BLOQUEO";
    WriteBytes(path, "");
    test_support::AbrirATodos(folder.Path());
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    if (!folderOpen) fs::permissions(folder.Path(), kReadAndEnter);
    const test_support::ResultadoComun r = test_support::ComoUsuarioComun([&] { CheckThenTake(path); });
    fs::permissions(folder.Path(), fs::perms::owner_all);
    if (!r.omitido.empty()) GTEST_SKIP() << r.omitido;
    if (folderOpen) {
      EXPECT_EQ(r.fallo, "");
      EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{});
    } else {
      EXPECT_EQ(r.fallo, "No se puede usar el archivo de bloqueo " + Quoted(path) + ": Permiso denegado");
      EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"PONTEXA.BLOQUEO"});
    }
  }
}

// Pontexa.exe under Wine holds its lock file with LockFileEx, which Wine
// makes a POSIX record lock on the same byte: each build must see the other.
TEST(LockFile, WinesRecordLocksAndOursExcludeEachOther) {
  TempFolder folder;
  const fs::path path = folder / "PONTEXA.BLOQUEO";
  {
    testing::RecordLockChild windows(path, kWindowsLockByte);
    ASSERT_TRUE(windows.Locked());
    EXPECT_FALSE(LockFile::TryAcquire(path).has_value());
  }
  EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"PONTEXA.BLOQUEO"});  // the child's, let go
  {
    std::optional<LockFile> ours = LockFile::TryAcquire(path);
    ASSERT_TRUE(ours.has_value());
    testing::RecordLockChild windows(path, kWindowsLockByte);
    EXPECT_FALSE(windows.Locked());
  }
  EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{});
}

TEST(FileLock, WinesRecordLocksAndOursExcludeEachOther) {
  TempFolder folder;
  const fs::path table = folder / "GRUPOST.DBF";
  WriteBytes(table, "tabla");
  {
    testing::RecordLockChild windows(table, kWindowsLockByte);
    ASSERT_TRUE(windows.Locked());
    EXPECT_FALSE(FileLock::TryExclusive(table).has_value());
  }
  std::optional<FileLock> ours = FileLock::TryExclusive(table);
  ASSERT_TRUE(ours.has_value());
  testing::RecordLockChild windows(table, kWindowsLockByte);
  EXPECT_FALSE(windows.Locked());
}

// Nothing can run at SIGKILL: the empty file stays, unlocked, and the next
// transfer takes it and removes it.
TEST(LockFile, AKilledHoldersFileIsRemovedByTheNextHolder) {
  TempFolder folder;
  const fs::path path = folder / "PONTEXA.BLOQUEO";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    ::close(ready[0]);
    const std::optional<LockFile> held = LockFile::TryAcquire(path);
    const char answer = held ? 'y' : 'n';
    [[maybe_unused]] const ssize_t written = ::write(ready[1], &answer, 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(answer, 'y');
  EXPECT_FALSE(LockFile::TryAcquire(path).has_value());
  ::kill(holder, SIGKILL);
  int status = 0;
  ::waitpid(holder, &status, 0);
  EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"PONTEXA.BLOQUEO"});
  EXPECT_TRUE(LockFile::TryAcquire(path).has_value());
  EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{});
}

#endif

}  // namespace
}  // namespace pontexa::platform
