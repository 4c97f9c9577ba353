/*
 * Tests the file probes. One asks whether a folder can take new files, and why not, without
 * changing the folder. Another follows symbolic links to the final target, throwing FileError on a
 * loop or reporting it through an error_code. The last asks whether a path is a file marked
 * read-only.
 */
#include "platform/file_probes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/files.h"
#include "platform/utf8_path.h"
#include "support/temp_folder.h"
#include "support/usuario_comun.h"

namespace fs = std::filesystem;

namespace pontexa::platform {
namespace {

using test_support::TempFolder;
using test_support::WriteBytes;

// Asking is all a dry run does: the folder's entries and times stay as they
// were (a probe file would change its modification time, which Wine shows).
TEST(FolderTakesNewFiles, AnswersWithoutTouchingTheFolder) {
  TempFolder folder;
  fs::create_directory(folder / "vacía");
  const auto before = fs::last_write_time(folder / "vacía");
  EXPECT_TRUE(FolderTakesNewFiles(folder / "vacía"));
  EXPECT_EQ(WhyFolderTakesNoNewFiles(folder / "vacía"), "");
  EXPECT_TRUE(fs::is_empty(folder / "vacía"));
  EXPECT_EQ(fs::last_write_time(folder / "vacía"), before);
  // A missing folder answers false rather than throwing.
  EXPECT_FALSE(FolderTakesNewFiles(folder / "no existe"));
}

#ifndef _WIN32  // POSIX rights; Windows asks the folder's security (tried under Wine by the lock tests)
TEST(FolderTakesNewFiles, AReadOnlyFolderSaysWhy) {
  TempFolder folder;
  test_support::AbrirATodos(folder.Path());
  // The owner keeps all rights, while group and others may read and enter but not create. Run as
  // that other user, the probe must say no.
  fs::permissions(folder.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
  // The lambda's answer comes back as thrown Error text in r.fallo. A non-empty r.omitido means it
  // could not be run that way.
  const test_support::ResultadoComun r = test_support::ComoUsuarioComun([&] {
    if (FolderTakesNewFiles(folder.Path())) throw Error("takes new files");
    throw Error(WhyFolderTakesNoNewFiles(folder.Path()));
  });
  // Rights are restored before the skip or the check, so no return path leaves the folder
  // narrowed.
  fs::permissions(folder.Path(), fs::perms::owner_all);
  if (!r.omitido.empty()) GTEST_SKIP() << r.omitido;
  EXPECT_EQ(r.fallo, "Permiso denegado");
}

// One way to follow links, and a loop is said plainly, naming the path given.
TEST(FinalTarget, FollowsLinksAndNamesALoop) {
  TempFolder folder;
  WriteBytes(folder / "real.xml", "x");
  fs::create_symlink("real.xml", folder / "uno.xml");
  // The first link is relative to its folder and this one is absolute, so dos.xml reaches real.xml
  // in two hops.
  fs::create_symlink(folder / "uno.xml", folder / "dos.xml");
  EXPECT_EQ(FinalTarget(folder / "dos.xml"), folder / "real.xml");
  EXPECT_EQ(FinalTarget(folder / "real.xml"), folder / "real.xml");
  // A path that names nothing comes back as given, without an error.
  EXPECT_EQ(FinalTarget(folder / "nada.xml"), folder / "nada.xml");
  fs::create_symlink("b.xml", folder / "a.xml");
  // a.xml and b.xml now point at each other, so no file is ever reached.
  fs::create_symlink("a.xml", folder / "b.xml");
  try {
    FinalTarget(folder / "a.xml");
    FAIL() << "no failure";
  } catch (const FileError& error) {
    EXPECT_EQ(std::string(error.what()),
              "No se llega a ningún archivo desde " + Quoted(folder / "a.xml") + ": Hay demasiados enlaces simbólicos en la ruta");
  }
  std::error_code loop;
  // The error_code overload does not throw. It returns the path given and sets the code.
  EXPECT_EQ(FinalTarget(folder / "a.xml", loop), folder / "a.xml");
  EXPECT_EQ(loop, std::errc::too_many_symbolic_link_levels);
}
#endif

TEST(IsReadOnlyFile, OnlyAFileMarkedSo) {
  TempFolder folder;
  WriteBytes(folder / "escribible.xml", "x");
  WriteBytes(folder / "protegido.xml", "x");
  fs::permissions(folder / "protegido.xml", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_FALSE(IsReadOnlyFile(folder / "escribible.xml"));
  EXPECT_TRUE(IsReadOnlyFile(folder / "protegido.xml"));
  // A folder and a missing path both answer false: only an existing file without write rights
  // counts.
  EXPECT_FALSE(IsReadOnlyFile(folder.Path()));
  EXPECT_FALSE(IsReadOnlyFile(folder / "nada.xml"));
  // Write rights are given back so the folder can be removed.
  fs::permissions(folder / "protegido.xml", fs::perms::owner_all);
}

}  // namespace
}  // namespace pontexa::platform
