/*
 * Tests AtomicFile. Writes go to a temporary in the target's folder, and only Commit replaces the
 * target, keeping its permissions. A failure at open, write, sync or rename, a read-only target or
 * folder, or an object dropped without Commit leaves the original and no temporary. A later save
 * clears abandoned temporaries but not live ones. A linked target is replaced at the file the
 * links lead to.
 */
#include "platform/file_replacement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include "platform/error.h"
#include "platform/utf8_path.h"
#include "support/faults.h"
#include "support/temp_folder.h"
#include "support/usuario_comun.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace pontexa::platform {
namespace {

using test_support::ReadBytes;
using test_support::TempFolder;
using test_support::WriteBytes;

// Counts the folder's entries, so the tests can prove no temporary was left beside the target.
std::size_t EntriesIn(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(AtomicFile, ReplacesTheTargetAndKeepsItsPermissions) {
  TempFolder folder;
  const fs::path target = folder / "saga.xml";
  WriteBytes(target, "old");
  // Mode rw-r----- differs from a plain new file's, so losing it in the replacement would show.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  {
    AtomicFile file(target);
    file.Write("new ");
    file.Write("content");
    EXPECT_EQ(ReadBytes(target), "old");  // nothing visible before the commit
    file.Commit();
  }
  EXPECT_EQ(ReadBytes(target), "new content");
#ifndef _WIN32  // Windows keeps no mode bits, only the read-only attribute
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
  // Only the target remains: the temporary was renamed over it.
  EXPECT_EQ(EntriesIn(folder.Path()), 1u);
}

TEST(AtomicFile, AFailureAtAnyPointLeavesTheOriginalAndNoTemporary) {
  // Each pass makes a different step fail. The step is printed as a number when a pass goes wrong.
  for (const faults::Operation failing : {faults::Operation::Open, faults::Operation::Write,
                                          faults::Operation::Sync, faults::Operation::Rename}) {
    TempFolder folder;
    const fs::path target = folder / "saga.xml";
    WriteBytes(target, "original");
    // While in scope the hook is asked about every operation and answers true only for the step
    // that must fail.
    faults::Scoped fault([&](faults::Operation op, const std::string&) { return op == failing; });
    EXPECT_THROW(
        {
          AtomicFile file(target);
          file.Write("replacement");
          file.Commit();
        },
        Error);
    EXPECT_EQ(ReadBytes(target), "original");
    EXPECT_EQ(EntriesIn(folder.Path()), 1u) << static_cast<int>(failing);
  }
}

TEST(AtomicFile, AReadOnlyTargetIsRefusedAndKept) {
  TempFolder folder;
  const fs::path target = folder / "saga.xml";
  WriteBytes(target, "original");
  // With no write bit for anyone, the constructor itself must refuse, before anything is written.
  fs::permissions(target, fs::perms::owner_read | fs::perms::group_read);
  try {
    AtomicFile file(target);
    FAIL();
  } catch (const Error& error) {
    EXPECT_NE(std::string(error.what()).find("solo lectura"), std::string::npos) << error.what();
  }
  // Write rights are restored before the checks so the folder can be cleaned.
  fs::permissions(target, fs::perms::owner_all);
  EXPECT_EQ(ReadBytes(target), "original");
  EXPECT_EQ(EntriesIn(folder.Path()), 1u);
}

TEST(AtomicFile, AnObjectDroppedWithoutCommitLeavesNothing) {
  TempFolder folder;
  { AtomicFile file(folder / "new.ini"); file.Write("x"); }
  EXPECT_EQ(EntriesIn(folder.Path()), 0u);
}

TEST(AtomicFile, AFullDiskIsReportedInSpanishWithTheFile) {
  TempFolder folder;
  // A failing Write is reported as a full disk. The error comes from Write itself, not from
  // Commit.
  faults::Scoped fault([](faults::Operation op, const std::string&) { return op == faults::Operation::Write; });
  try {
    AtomicFile file(folder / "saga.xml");
    file.Write("x");
    FAIL();
  } catch (const Error& error) {
    EXPECT_NE(std::string(error.what()).find("No queda espacio en el disco"), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("saga.xml"), std::string::npos) << error.what();
  }
}

TEST(AtomicFile, AReadOnlyFolderFailsBeforeTouchingTheTarget) {
#ifdef _WIN32
  GTEST_SKIP() << "a folder's read-only attribute does not stop writing on Windows (only ACLs do)";
#endif
  TempFolder folder;
  const fs::path target = folder / "saga.xml";
  WriteBytes(target, "original");
  // Everyone keeps read and enter rights, but no one can create an entry, so making the temporary
  // is what fails.
  fs::permissions(folder.Path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const test_support::ResultadoComun result = test_support::ComoUsuarioComun([&] {
    AtomicFile file(target);
    file.Write("replacement");
    file.Commit();
  });
  // perm_options::add gives the owner back all rights on top of the rest.
  fs::permissions(folder.Path(), fs::perms::owner_all, fs::perm_options::add);
  if (!result.omitido.empty()) GTEST_SKIP() << result.omitido;
  // The message quotes the target, says no new file can be made in its folder, and gives the
  // system's reason in parentheses.
  EXPECT_EQ(result.fallo,
            "No se puede guardar " + Quoted(target) + ": no se puede crear un archivo nuevo en su carpeta (Permiso denegado)");
  EXPECT_EQ(ReadBytes(target), "original");
  EXPECT_EQ(EntriesIn(folder.Path()), 1u);
}

// A second save of the same file (another process, or the next run after a
// killed one) removes only temporaries nobody is writing; the one being
// written stays locked, and on Windows that lock must not stop its rename.
TEST(AtomicFile, ALaterSaveRemovesAbandonedTemporariesButNotALiveOne) {
  TempFolder folder;
  const fs::path target = folder / "Mirvane.ini";
  WriteBytes(target, "old");
  // A name shaped like a temporary of this target that no open AtomicFile holds.
  const fs::path abandoned = folder / ".Mirvane.ini.pontexa.0badcafe.tmp";
  WriteBytes(abandoned, "left by a killed run");
  // first stays open through the whole life of second, so its temporary is live and locked.
  AtomicFile first(target);
  first.Write("first");
  {
    AtomicFile second(target);
    EXPECT_FALSE(fs::exists(abandoned));
    // second's constructor removed the abandoned file but kept first's temporary.
    EXPECT_EQ(EntriesIn(folder.Path()), 3u);  // the target and both live temporaries
    second.Write("second");
    second.Commit();
  }
  EXPECT_EQ(ReadBytes(target), "second");
  // first commits after second, so the last commit wins even though its temporary was made
  // earlier.
  first.Commit();
  EXPECT_EQ(ReadBytes(target), "first");
  // Both live temporaries were consumed by their renames.
  EXPECT_EQ(EntriesIn(folder.Path()), 1u);
}

#ifdef _WIN32
// The read-only attribute is what Windows users set (Explorer's checkbox).
TEST(AtomicFile, TheReadOnlyAttributeIsRefusedOnWindows) {
  TempFolder folder;
  const fs::path target = folder / "saga.xml";
  WriteBytes(target, "original");
  ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_THROW(AtomicFile file(target), Error);
  // The attribute is cleared so the file can be read and the folder removed.
  SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadBytes(target), "original");
}
#endif

#ifndef _WIN32  // symbolic links need privileges on Windows
// The link stays a link and keeps pointing where it did; the file it names
// is replaced in its own folder, with no temporary left beside either.
TEST(AtomicFile, ALinkedTargetIsReplacedWhereItIs) {
  TempFolder folder;
  fs::create_directory(folder / "real");
  WriteBytes(folder / "real" / "centro.xml", "viejo");
  fs::create_symlink("real/centro.xml", folder / "enlace.xml");
  // enlace2.xml reaches centro.xml only through enlace.xml.
  fs::create_symlink("enlace.xml", folder / "enlace2.xml");  // a link to a link
  {
    AtomicFile file(folder / "enlace2.xml");
    file.Write("nuevo");
    file.Commit();
  }
  EXPECT_TRUE(fs::is_symlink(folder / "enlace.xml"));
  EXPECT_TRUE(fs::is_symlink(folder / "enlace2.xml"));
  // The link's own text is unchanged, so it was not overwritten by a plain file.
  EXPECT_EQ(fs::read_symlink(folder / "enlace.xml"), "real/centro.xml");
  EXPECT_EQ(ReadBytes(folder / "real" / "centro.xml"), "nuevo");
  // Only centro.xml is in real: the temporary was made and renamed there, not beside the link.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder / "real"), fs::directory_iterator()), 1);
  // The outer folder holds just real and the two links.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 3);
}
#endif

}  // namespace
}  // namespace pontexa::platform
