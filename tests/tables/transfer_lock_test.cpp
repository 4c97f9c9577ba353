#include "tables/transfer_lock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/utf8_path.h"
#include "support/faults.h"
#include "support/temp_folder.h"

namespace pontexa::tables {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::TempFolder;
using test_support::WriteBytes;

LockWait Short(std::vector<std::string>* told = nullptr) {
  LockWait wait;
  wait.total = 300ms;
  wait.poll = 20ms;
  if (told) wait.onWaiting = [told](const std::string& message) { told->push_back(message); };
  return wait;
}

std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.push_back(platform::Utf8(entry.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

TEST(TransferLock, ASecondTransferWaitsOnceTellingSoThenFailsNamingTheFolder) {
  TempFolder folder;
  const TransferLock first = TransferLock::ForExchangeFolder(folder.Path(), TransferLock::Use::Write);
  ASSERT_TRUE(first.Held());
  std::vector<std::string> told;
  const auto start = std::chrono::steady_clock::now();
  try {
    TransferLock::ForExchangeFolder(folder.Path(), TransferLock::Use::Read, Short(&told));
    FAIL();
  } catch (const TransferBusyError& error) {
    EXPECT_EQ(std::string(error.what()), "Otra transferencia de Pontexa está usando la carpeta '" +
                                             folder.Path().string() + "'. Inténtelo de nuevo cuando termine.");
  }
  EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
  ASSERT_EQ(told.size(), 1u);  // once, however many polls
  EXPECT_EQ(told[0], "Esperando a que termine otra transferencia en la carpeta '" + folder.Path().string() + "'");
}

// A user who sees "BLOQUEO" in C:\QORDA thinks something is stuck: the lock
// file is there only while a transfer holds it.
TEST(TransferLock, TheFolderIsFreeOnceTheHolderGoesAndNothingStays) {
  TempFolder folder;
  WriteBytes(folder / "ASIGT.DBF", "tabla");
  {
    const TransferLock first = TransferLock::ForExchangeFolder(folder.Path(), TransferLock::Use::Write);
    EXPECT_EQ(Entries(folder.Path()), (std::vector<std::string>{"ASIGT.DBF", std::string(kTransferLockName)}));
  }
  EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"ASIGT.DBF"});
  std::vector<std::string> told;
  EXPECT_TRUE(TransferLock::ForExchangeFolder(folder.Path(), TransferLock::Use::Write, Short(&told)).Held());
  EXPECT_TRUE(told.empty());
  EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"ASIGT.DBF"});
}

// An import only reads the folder: where no lock file exists and none can be
// made (a read-only folder, a CD), it reads unlocked; an export cannot.
TEST(TransferLock, AFolderWhereNoLockFileCanBeMadeIsStillReadable) {
  TempFolder folder;
  platform::faults::Scoped noCreate([](platform::faults::Operation op, const std::string& path) {
    return op == platform::faults::Operation::Open && path.ends_with(std::string(kTransferLockName));
  });
  EXPECT_FALSE(TransferLock::ForExchangeFolder(folder.Path(), TransferLock::Use::Read, Short()).Held());
  try {
    TransferLock::ForExchangeFolder(folder.Path(), TransferLock::Use::Write, Short());
    FAIL();
  } catch (const pontexa::Error& error) {
    EXPECT_EQ(std::string(error.what()), "No se puede reservar la carpeta de intercambio " + platform::Quoted(folder.Path()) +
                                             ": No se puede crear el archivo de bloqueo " +
                                             platform::Quoted(folder / "PONTEXA.BLOQUEO") + ": Permiso denegado");
  }
}

// The dry run asks what the real run's lock would refuse, and is told the
// same words, without locking or creating anything.
TEST(TransferLock, TheDryRunsCheckRefusesWhatTheRealRunWouldInTheSameWords) {
  TempFolder folder;
  fs::create_directory(folder / std::string(kTransferLockName));
  WriteBytes(folder / "centro.xml", "<document/>");
  fs::create_directory(folder / ".centro.xml.pontexa-bloqueo");
  const struct {
    const char* what;
    std::function<void()> real, dry;
  } cases[] = {
      {"exchange folder",
       [&] { TransferLock::ForExchangeFolder(folder.Path(), TransferLock::Use::Read, Short()); },
       [&] { TransferLock::RequireExchangeFolderLockable(folder.Path(), TransferLock::Use::Read); }},
      {"SAGA file", [&] { TransferLock::ForSagaFile(folder / "centro.xml", Short()); },
       [&] { TransferLock::RequireSagaFileLockable(folder / "centro.xml"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string real, dry;
    try {
      c.real();
    } catch (const pontexa::Error& error) {
      real = error.what();
    }
    try {
      c.dry();
    } catch (const pontexa::Error& error) {
      dry = error.what();
    }
    EXPECT_NE(real.find("es una carpeta, no un archivo"), std::string::npos) << real;
    EXPECT_EQ(dry, real);
  }
  EXPECT_EQ(Entries(folder.Path()),
            (std::vector<std::string>{".centro.xml.pontexa-bloqueo", std::string(kTransferLockName), "centro.xml"}));
  fs::remove(folder / std::string(kTransferLockName));
  EXPECT_NO_THROW(TransferLock::RequireExchangeFolderLockable(folder.Path(), TransferLock::Use::Write));
}

// Two imports into one SAGA file run one after the other, on both systems;
// the lock stands beside the file only while it is held.
TEST(TransferLock, TwoImportsIntoOneSagaFileDoNotRunAtOnce) {
  TempFolder folder;
  const fs::path saga = folder / "centro.xml";
  WriteBytes(saga, "<document/>");
  {
    const TransferLock first = TransferLock::ForSagaFile(saga);
    ASSERT_TRUE(first.Held());
    std::vector<std::string> told;
    EXPECT_THROW(TransferLock::ForSagaFile(saga, Short(&told)), TransferBusyError);
    EXPECT_EQ(told, std::vector<std::string>{"Esperando a que termine otra importación en el archivo " +
                                             platform::Quoted(saga)});
  }
  EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"centro.xml"});
  EXPECT_TRUE(TransferLock::ForSagaFile(saga, Short()).Held());
  EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"centro.xml"});
}

#ifndef _WIN32  // symbolic links need privileges on Windows
TEST(TransferLock, EveryPathToOneSagaFileTakesOneLock) {
  TempFolder folder;
  fs::create_directory(folder / "saga");
  WriteBytes(folder / "saga" / "centro.xml", "<document/>");
  fs::create_symlink("saga/centro.xml", folder / "enlace.xml");
  const TransferLock first = TransferLock::ForSagaFile(folder / "enlace.xml");
  EXPECT_THROW(TransferLock::ForSagaFile(folder / "saga" / "centro.xml", Short()), TransferBusyError);
}
#endif

}  // namespace
}  // namespace pontexa::tables
