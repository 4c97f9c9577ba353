#include "platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "platform/error.h"
#include "platform/file_probes.h"
#include "platform/file_replacement.h"
#include "platform/locks.h"
#include "platform/utf8_path.h"
#include "support/faults.h"
#include "support/temp_folder.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace pontexa::platform {
namespace {

using test_support::ReadBytes;
using test_support::TempFolder;
using test_support::WriteBytes;

// A name read back from an edited file names one file of its folder, as the
// system reads names: Linux allows ':' and '\\' in a name, Windows takes
// them for a drive or a folder.
TEST(IsOneName, OneFileOfItsFolderAsTheSystemReadsNames) {
  struct Caso {
    const char* nombre;
    bool posix;
    bool windows;
  };
  const Caso casos[] = {
      {"ASIGNOMT.DBF", true, true},      {"saga de junio.xml", true, true}, {"año 1º.xml", true, true},
      {"", false, false},                {".", false, false},               {"..", false, false},
      {"a/b.xml", false, false},         {"/etc/passwd", false, false},     {"../x", false, false},
      {"b.xml/", false, false},          {"a\\b.xml", true, false},          {"..\\x", true, false},
      {"C:x", true, false},              {"C:\\x", true, false},             {"\\\\servidor\\x", true, false},
  };
  for (const Caso& caso : casos) {
#ifdef _WIN32
    EXPECT_EQ(IsOneName(caso.nombre), caso.windows) << caso.nombre;
#else
    EXPECT_EQ(IsOneName(caso.nombre), caso.posix) << caso.nombre;
#endif
  }
}

// A passing reader reads what a lock holder holds, and keeps nothing of the
// file: a new lock, the check of a replacement and the rename over the file
// all work once it has read.
TEST(ReadFileShared, ReadsAHeldFileAndHoldsNothing) {
  TempFolder folder;
  const fs::path table = folder / "SOLUC.DBF";
  WriteBytes(table, "old");
  std::optional<FileLock> holder = FileLock::TryExclusive(table);
  ASSERT_TRUE(holder.has_value());
  EXPECT_EQ(ReadFileShared(table), "old");
  holder.reset();
  EXPECT_TRUE(FileLock::TryExclusive(table).has_value());
  WriteBytes(folder / "new", "new");
  EXPECT_NO_THROW(RequireReplaceable(table));
  ReplaceDurably(folder / "new", table);
  EXPECT_EQ(ReadFileShared(table), "new");
  EXPECT_THROW(ReadFileShared(folder / "missing.dbf"), Error);
  EXPECT_THROW(ReadFileShared(folder.Path()), Error);
}

#ifdef _WIN32
TEST(ReadFileShared, FileHeldWithoutSharingIsNotRead) {
  TempFolder folder;
  const fs::path table = folder / "SOLUC.DBF";
  WriteBytes(table, "x");
  HANDLE other = CreateFileW(table.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  EXPECT_EQ(ReadFileShared(table), std::nullopt);
  CloseHandle(other);
  EXPECT_EQ(ReadFileShared(table), "x");
}
#endif

TEST(ReadFile, ReadsEveryByteAndNamesAMissingFile) {
  TempFolder folder;
  const std::string bytes("a\0b\r\n\x1A", 6);
  WriteBytes(folder / "f", bytes);
  EXPECT_EQ(ReadFile(folder / "f"), bytes);
  try {
    ReadFile(folder / "nada.xml");
    FAIL();
  } catch (const Error& error) {
    EXPECT_NE(std::string(error.what()).find("nada.xml"), std::string::npos);
  }
}

#ifndef _WIN32  // FIFOs are POSIX matters
TEST(ReadFile, SomethingThatIsNoFileIsRefusedAtOnceNamingIt) {
  TempFolder folder;
  const fs::path fifo = folder / "tuberia.dbf";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);  // opening it would wait for a writer
  fs::create_directory(folder / "carpeta.xml");
  const struct {
    fs::path path;
    const char* reason;
  } cases[] = {{fifo, "no es un archivo normal"}, {folder / "carpeta.xml", "es una carpeta"}};
  for (const auto& c : cases) {
    try {
      ReadFile(c.path);
      FAIL() << c.path;
    } catch (const Error& error) {
      EXPECT_NE(std::string(error.what()).find(c.path.filename().string()), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
    }
  }
}

#endif

// The single operations the copies and the undo of a transfer build on:
// each names its file, and a failure leaves nothing half made.
// What is written comes back whole and in order, in pieces of the size
// asked; nothing of it stays in the folder once it is closed.
TEST(ScratchFile, GivesBackWhatWasWrittenAndLeavesNothing) {
  TempFolder folder;
  std::string written;
  {
    ScratchFile scratch(folder.Path());
    for (int i = 0; i < 500; ++i) {
      const std::string piece = std::to_string(i) + std::string(static_cast<std::size_t>(i % 37), 'x') + "\n";
      scratch.Write(piece);
      written += piece;
    }
#ifndef _WIN32
    // POSIX takes its name away at once; Windows keeps it, hidden, until
    // the last handle closes.
    EXPECT_TRUE(fs::is_empty(folder.Path()));
#endif
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, std::size_t{1} << 20}) {
      std::string read;
      std::size_t largest = 0;
      scratch.ReadBack(piece, [&](std::string_view bytes) {
        read += bytes;
        largest = std::max(largest, bytes.size());
      });
      EXPECT_EQ(read, written) << piece;
      EXPECT_LE(largest, piece);
    }
  }
  EXPECT_TRUE(fs::is_empty(folder.Path()));
}

TEST(ScratchFile, FailuresNameTheFolderAndLeaveNothing) {
  TempFolder folder;
  try {
    ScratchFile scratch(folder / "no-existe");
    FAIL() << "a scratch file in a missing folder";
  } catch (const FileError& error) {
    EXPECT_NE(std::string(error.what()).find("no-existe"), std::string::npos) << error.what();
  }
  {
    ScratchFile scratch(folder.Path());
    faults::Scoped full([](faults::Operation operation, const std::string&) {
      return operation == faults::Operation::Write;
    });
    try {
      scratch.Write("datos");
      FAIL() << "a write the disk refused";
    } catch (const FileError& error) {
      EXPECT_NE(std::string(error.what()).find(Utf8(folder.Path().filename())), std::string::npos) << error.what();
    }
  }
  EXPECT_TRUE(fs::is_empty(folder.Path()));
}

TEST(SingleOperations, DoTheirOneThingOrSayWhyNamingTheFile) {
  TempFolder folder;
  WriteBytes(folder / "ASIGT.DBF", "tabla");
  CopyToNewFile(folder / "ASIGT.DBF", folder / "copia.dbf");
  EXPECT_EQ(ReadBytes(folder / "copia.dbf"), "tabla");
  CreateFolder(folder / "copias");
  EXPECT_TRUE(fs::is_directory(folder / "copias"));
  RemoveFile(folder / "copia.dbf");
  RemoveFile(folder / "copia.dbf");  // gone already: nothing to say
  EXPECT_FALSE(fs::exists(folder / "copia.dbf"));

  const struct {
    const char* what;
    std::function<void()> call;
    std::string named;
    std::string reason;
  } refusals[] = {
      {"a copy over a file that exists", [&] { CopyToNewFile(folder / "ASIGT.DBF", folder / "ASIGT.DBF"); }, "ASIGT.DBF",
       "El archivo ya existe"},
      {"a copy of nothing", [&] { CopyToNewFile(folder / "nada.dbf", folder / "otra.dbf"); }, "nada.dbf",
       "No existe el archivo o la carpeta"},
      {"a folder whose name is taken", [&] { CreateFolder(folder / "copias"); }, "copias", "El archivo ya existe"},
  };
  for (const auto& refusal : refusals) {
    SCOPED_TRACE(refusal.what);
    try {
      refusal.call();
      ADD_FAILURE() << "no failure";
    } catch (const FileError& error) {
      EXPECT_NE(std::string(error.what()).find(refusal.named), std::string::npos) << error.what();
#ifndef _WIN32  // Windows gives its own words, in the user's language
      EXPECT_EQ(error.Reason(), refusal.reason);
#endif
    }
  }
  EXPECT_FALSE(fs::exists(folder / "otra.dbf"));
}

TEST(SingleOperations, AFailedCopyLeavesNoPartOfIt) {
  TempFolder folder;
  WriteBytes(folder / "ASIGT.DBF", std::string(100000, 'x'));
  faults::Scoped fault([](faults::Operation op, const std::string&) { return op == faults::Operation::Copy; });
  EXPECT_THROW(CopyToNewFile(folder / "ASIGT.DBF", folder / "copia.dbf"), FileError);
  EXPECT_FALSE(fs::exists(folder / "copia.dbf"));
}

}  // namespace
}  // namespace pontexa::platform
