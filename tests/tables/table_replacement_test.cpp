#include "tables/table_replacement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "intercambio/tablas.h"
#include "platform/file_probes.h"
#include "platform/locks.h"
#include "platform/utf8_path.h"
#include "replacement_fixture.h"
#include "support/faults.h"
#include "support/temp_folder.h"
#include "tables/dbf_writer.h"
#include "tables/table.h"

namespace pontexa::tables::prueba {
namespace {

namespace fs = std::filesystem;
namespace faults = platform::faults;
using test_support::ReadBytes;
using test_support::TempFolder;
using test_support::WriteBytes;

TEST_F(Replacement, CommitPutsEveryTableInPlace) {
  const fs::path earlierRun = TableReplacement(folder.Path()).StagingPath("PROFT");
  {
    TableReplacement replacement(folder.Path());
    StageAll(replacement);
    // Named for this run only, so that two runs never share a staging file.
    const fs::path staging = replacement.StagingPath("PROFT");
    EXPECT_EQ(staging.parent_path(), folder.Path());
    EXPECT_TRUE(staging.filename().string().starts_with(".PROFT.DBF.pontexa-nuevo.")) << staging;
    EXPECT_NE(earlierRun, staging);
    ExpectMarks("viejo");  // staged tables are not seen yet
    replacement.Commit();
  }
  EXPECT_EQ(Entries(folder.Path()), kAfter);
  ExpectMarks("nuevo");
  EXPECT_EQ(ReadBytes(folder / "SOLUC.DBF"), "de Mirvane");
}

TEST_F(Replacement, WithoutCommitNothingChanges) {
  {
    TableReplacement replacement(folder.Path());
    StageAll(replacement);
  }
  EXPECT_EQ(Entries(folder.Path()), kBefore);
  ExpectMarks("viejo");
}

TEST_F(Replacement, HeldTableStopsTheWholeCommit) {
  Table held(folder.Path(), "PROFT");
  held.Open();
  {
    TableReplacement replacement(folder.Path());
    StageAll(replacement);
    try {
      replacement.Commit();
      FAIL();
    } catch (const TableError& error) {
      EXPECT_STREQ(error.what(), "La tabla PROFT está en uso por otro programa");
    }
  }
  held.Close();
  EXPECT_EQ(Entries(folder.Path()), kBefore);
  ExpectMarks("viejo");
}

TEST_F(Replacement, FailureBeforeTheJournalLeavesTheOldTables) {
  struct Case {
    const char* what;
    faults::Operation operation;
    std::string pathPart;
    bool duringStaging;
  };
  const Case cases[] = {
      {"disk full while writing a table", faults::Operation::Write, ".AULAT.DBF.pontexa-nuevo", true},
      {"flush of a table fails", faults::Operation::Sync, ".PROFT.DBF.pontexa-nuevo", false},
      {"disk full while writing the journal", faults::Operation::Write, "PONTEXA.DIARIO", false},
      {"journal cannot be renamed into place", faults::Operation::Rename, "PONTEXA.DIARIO", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      TableReplacement replacement(folder.Path());
      if (c.duringStaging) {
        faults::Scoped fault([&](faults::Operation op, const std::string& path) {
          return op == c.operation && path.find(c.pathPart) != std::string::npos;
        });
        EXPECT_THROW(StageAll(replacement), pontexa::Error);
      } else {
        StageAll(replacement);
        faults::Scoped fault([&](faults::Operation op, const std::string& path) {
          return op == c.operation && path.find(c.pathPart) != std::string::npos;
        });
        EXPECT_THROW(replacement.Commit(), pontexa::Error);
      }
    }
    EXPECT_EQ(Entries(folder.Path()), kBefore);
    ExpectMarks("viejo");
  }
}

// The new tables are written without waiting for the disk and flushed, every
// one, before the journal makes them the tables.
TEST_F(Replacement, EveryNewTableIsOnDiskBeforeTheJournal) {
  std::vector<std::pair<faults::Operation, std::string>> seen;
  faults::Scoped watch([&](faults::Operation op, const std::string& path) {
    seen.emplace_back(op, std::filesystem::path(path).filename().generic_string());
    return false;
  });
  TableReplacement replacement(folder.Path());
  StageAll(replacement);
  std::size_t syncsWhileStaging = 0;
  for (const auto& [op, name] : seen) syncsWhileStaging += op == faults::Operation::Sync;
  EXPECT_EQ(syncsWhileStaging, 0u);
  seen.clear();
  replacement.Commit();
  const auto journal = std::find_if(seen.begin(), seen.end(), [](const auto& e) {
    return e.first == faults::Operation::Write && e.second.find("PONTEXA.DIARIO") != std::string::npos;
  });
  ASSERT_NE(journal, seen.end());
  std::size_t flushedBefore = 0;
  for (auto e = seen.begin(); e != journal; ++e)
    flushedBefore += e->first == faults::Operation::Sync && e->second.find(".pontexa-nuevo.") != std::string::npos;
  EXPECT_EQ(flushedBefore, 3u);  // the three StageAll wrote
}

// A rename failing after ASIGNOMT was switched: the old set goes back at
// once, while the cause lasts, the keeper hears that nothing was replaced,
// and nothing of the run stays behind.
TEST_F(Replacement, SwitchFailingHalfWayPutsTheOldSetBack) {
  {
    TableReplacement replacement(folder.Path());
    StageAll(replacement);
    faults::Scoped fault([](faults::Operation op, const std::string& path) {
      return op == faults::Operation::Rename && NamesFile(path, "PROFT.DBF");
    });
    Keeper keeper;
    try {
      replacement.Commit(&keeper);
      FAIL();
    } catch (const TableError& error) {
      EXPECT_NE(std::string(error.what()).find("quedan las anteriores"), std::string::npos) << error.what();
    }
    EXPECT_EQ(keeper.finished, (std::vector<std::pair<std::string, bool>>{{replacement.Token(), false}}));
    EXPECT_EQ(Entries(folder.Path()), kBefore);
    ExpectMarks("viejo");
  }
  EXPECT_EQ(Entries(folder.Path()), kBefore);
  EXPECT_FALSE(InterruptedReplacementPending(folder.Path()));
}

// When even the journal that would undo the switch cannot be written, the
// switch is left to the next run, which finishes it and tells its keeper
// under the first switch's token.
TEST_F(Replacement, SwitchThatCannotBeUndoneIsFinishedNextTime) {
  std::string token;
  {
    TableReplacement replacement(folder.Path());
    token = replacement.Token();
    StageAll(replacement);
    int journals = 0;
    faults::Scoped fault([&](faults::Operation op, const std::string& path) {
      if (op == faults::Operation::Write && path.find("PONTEXA.DIARIO") != std::string::npos) return ++journals > 1;
      return op == faults::Operation::Rename && NamesFile(path, "PROFT.DBF");
    });
    Keeper keeper;
    try {
      replacement.Commit(&keeper);
      FAIL();
    } catch (const TableError& error) {
      EXPECT_NE(std::string(error.what()).find("se completará la próxima vez"), std::string::npos) << error.what();
    }
    EXPECT_TRUE(keeper.finished.empty());
  }
  EXPECT_TRUE(fs::exists(folder / "PONTEXA.DIARIO"));
  EXPECT_TRUE(InterruptedReplacementPending(folder.Path()));
  Keeper next;
  { TableReplacement recovering(folder.Path(), &next); }
  EXPECT_EQ(next.finished, (std::vector<std::pair<std::string, bool>>{{token, true}}));
  EXPECT_EQ(Entries(folder.Path()), kAfter);
  ExpectMarks("nuevo");
  EXPECT_FALSE(InterruptedReplacementPending(folder.Path()));
}

// The causes that would stop a switch half-way are found before anything
// changes, and the message names the table and the reason.
TEST_F(Replacement, UnreplaceableTargetStopsTheCommitBeforeAnyChange) {
  struct Case {
    const char* what;
    std::function<void()> make;
    std::function<void()> undo;
    const char* reason;
  };
  const fs::path aulat = folder / "AULAT.DBF";
  const std::string aulatBytes = ReadBytes(aulat);
  const Case cases[] = {
      {"a folder", [&] { fs::remove(aulat); fs::create_directory(aulat); },
       [&] { fs::remove(aulat); WriteBytes(aulat, aulatBytes); }, "es una carpeta"},
      {"read-only", [&] { fs::permissions(aulat, fs::perms::owner_read | fs::perms::group_read); },
       [&] { fs::permissions(aulat, fs::perms::owner_read | fs::perms::owner_write); }, "solo lectura"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    const std::set<std::string> before = Entries(folder.Path());
    {
      TableReplacement replacement(folder.Path());
      StageAll(replacement);
      try {
        replacement.Commit();
        FAIL();
      } catch (const TableError& error) {
        EXPECT_NE(std::string(error.what()).find("AULAT"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
      }
    }
    EXPECT_EQ(Entries(folder.Path()), before);
    c.undo();
    ExpectMarks("viejo");
  }
}

#ifndef _WIN32  // symbolic links need privileges on Windows
// A table that is a link keeps its link; the file it names gets the new table.
TEST_F(Replacement, LinkedTableIsReplacedWhereItIs) {
  const fs::path elsewhere = folder / "real";
  fs::create_directory(elsewhere);
  fs::rename(folder / "AULAT.DBF", elsewhere / "aulas.dbf");
  fs::create_symlink("real/aulas.dbf", folder / "AULAT.DBF");
  {
    TableReplacement replacement(folder.Path());
    StageAll(replacement);
    EXPECT_EQ(replacement.StagingPath("AULAT").parent_path(), elsewhere);
    replacement.Commit();
  }
  EXPECT_TRUE(fs::is_symlink(folder / "AULAT.DBF"));
  ExpectMarks("nuevo");
  EXPECT_EQ(Entries(elsewhere), Spellings({"aulas.dbf"}));

  // What a run killed while staging leaves beside the linked file goes too.
  fs::path staging;
  {
    TableReplacement killed(folder.Path());
    staging = killed.StagingPath("AULAT");
    WriteTable(intercambio::kAulat, staging, "a medias");
    fs::copy_file(staging, folder / "keep");
  }
  fs::rename(folder / "keep", staging);
  WriteBytes(elsewhere / "notes.txt", "ajeno");
  RecoverInterruptedReplacement(folder.Path());
  EXPECT_EQ(Entries(elsewhere), Spellings({"aulas.dbf", "notes.txt"}));
}
#endif

#ifndef _WIN32
// A link in the exchange folder, which every user of a school computer may
// write, must never make Pontexa overwrite a file that is not a table: a
// link to anything but an existing dBase table is refused before anything
// is written, and again at the switch should it change meanwhile.
TEST_F(Replacement, LinkToAnythingButATableIsRefused) {
  const fs::path elsewhere = folder / "ajeno";
  fs::create_directory(elsewhere);
  WriteBytes(elsewhere / "tesis.txt", "el trabajo de otro usuario");
  WriteBytes(elsewhere / "falsa.dbf", "no es una tabla");
  WriteTable(intercambio::kAulat, elsewhere / "aulas.dbf", "ajena");
  fs::create_symlink("bucle2", elsewhere / "bucle1");
  fs::create_symlink("bucle1", elsewhere / "bucle2");
  struct Case {
    const char* target;
    const char* reason;
  };
  const Case cases[] = {
      {"ajeno/tesis.txt", "que no es una tabla dBase (su nombre no termina en .DBF)"},
      {"ajeno/falsa.dbf", "que no es una tabla dBase ("},
      {"ajeno/no-existe.dbf", "que no existe"},
      {"ajeno/bucle1", "no lleva a ningún archivo"},
      {"ajeno", "que no es una tabla dBase (no es un archivo normal)"},
  };
  const auto before = Snapshot(elsewhere);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    fs::remove(folder / "AULAT.DBF");
    fs::create_symlink(c.target, folder / "AULAT.DBF");
    const auto inFolder = Snapshot(folder.Path());
    const auto expectRefusal = [&](const std::function<void()>& run) {
      try {
        run();
        ADD_FAILURE() << "accepted";
      } catch (const TableError& error) {
        EXPECT_NE(std::string(error.what()).find("La tabla AULAT es un enlace simbólico a"), std::string::npos)
            << error.what();
        EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
      }
    };
    expectRefusal([&] {
      TableReplacement replacement(folder.Path());
      StageAll(replacement);
    });
    expectRefusal([&] { RequireReplaceableTable(folder.Path(), "AULAT"); });
    // Made a table's link while the new tables were written.
    expectRefusal([&] {
      fs::remove(folder / "AULAT.DBF");
      fs::create_symlink("ajeno/aulas.dbf", folder / "AULAT.DBF");
      TableReplacement replacement(folder.Path());
      StageAll(replacement);
      fs::remove(folder / "AULAT.DBF");
      fs::create_symlink(c.target, folder / "AULAT.DBF");
      replacement.Commit();
    });
    EXPECT_EQ(Snapshot(folder.Path()), inFolder);
    EXPECT_EQ(Snapshot(elsewhere), before);
  }
}

// Two tables that are one file (a link from one to the other, or two names
// of one file): Pontexa holds the file itself, so "in use by another
// program" would be untrue; the message says what is wrong.
TEST_F(Replacement, TablesThatAreOneFileAreNamedAsSuch) {
  const std::function<void()> makes[] = {
      [&] { fs::create_symlink("AULAT.DBF", folder / "PROFT.DBF"); },
      [&] { fs::create_hard_link(folder / "AULAT.DBF", folder / "PROFT.DBF"); },
  };
  for (const auto& make : makes) {
    fs::remove(folder / "PROFT.DBF");
    make();
    const auto before = Snapshot(folder.Path());
    const auto expectMessage = [&](const std::function<void()>& run) {
      try {
        run();
        ADD_FAILURE() << "accepted";
      } catch (const TableError& error) {
        EXPECT_NE(std::string(error.what()).find("Las tablas PROFT y AULAT son el mismo archivo"), std::string::npos)
            << error.what();
        EXPECT_EQ(std::string(error.what()).find("otro programa"), std::string::npos) << error.what();
      }
    };
    expectMessage([&] {
      TableReplacement replacement(folder.Path());
      StageAll(replacement);
      replacement.Commit();
    });
    expectMessage([&] { RequireReplaceableTable(folder.Path(), "PROFT"); });
    EXPECT_EQ(Snapshot(folder.Path()), before);
  }
}
#endif

// A failing step of the switch is told by the table it concerns, never by
// the hidden files the user does not know; so is a failing step of the undo.
TEST_F(Replacement, FailedSwitchStepNamesTheTable) {
  struct Case {
    const char* what;
    faults::Injector fault;
    const char* says;
  };
  int proft = 0;
  const Case cases[] = {
      {"the old table's copy cannot be set aside",
       [](faults::Operation op, const std::string& path) {
         return op == faults::Operation::Copy && path.find(".PROFT.DBF.pontexa-viejo.") != std::string::npos;
       },
       "No se puede apartar una copia de la tabla PROFT en la carpeta "},
      {"the new table cannot be put in place",
       [](faults::Operation op, const std::string& path) {
         return op == faults::Operation::Rename && NamesFile(path, "PROFT.DBF");
       },
       "quedan las anteriores: No se puede sustituir la tabla PROFT ("},
      {"the new table cannot be put in place, nor the old one back",
       [&](faults::Operation op, const std::string& path) {
         return op == faults::Operation::Rename && (NamesFile(path, "AULAT.DBF") || (NamesFile(path, "PROFT.DBF") && ++proft > 1));
       },
       "No se puede volver a poner la tabla PROFT anterior ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TableReplacement replacement(folder.Path());
    StageAll(replacement);
    faults::Scoped fault(c.fault);
    try {
      replacement.Commit();
      ADD_FAILURE() << "no failure";
    } catch (const TableError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(c.says), std::string::npos) << message;
      EXPECT_EQ(message.find(".pontexa-"), std::string::npos) << message;
    }
  }
}

// The keeper sees every table's switch once every check passed, the old
// tables are locked, their copies set aside and the new ones on disk, and
// before the commit point; it hears the end while the journal still stands.
TEST_F(Replacement, KeeperSeesEachSwitchJustBeforeTheCommitPoint) {
  std::vector<std::pair<faults::Operation, std::string>> seen;
  faults::Scoped watch([&](faults::Operation op, const std::string& path) {
    seen.emplace_back(op, platform::Utf8(fs::path(path).filename()));
    return false;
  });
  TableReplacement replacement(folder.Path());
  StageAll(replacement);
  replacement.StageRemoval("SOLUC");
  replacement.StageRemoval("NOHAY");  // nothing to remove: not told
  bool called = false;
  Keeper keeper;
  keeper.keep = [&](std::string_view token, const std::vector<TableSwitch>& switches) {
    called = true;
    EXPECT_EQ(token, replacement.Token());
    EXPECT_FALSE(fs::exists(folder / "PONTEXA.DIARIO"));
    std::size_t synced = 0;
    for (const auto& [op, name] : seen) synced += op == faults::Operation::Sync && name.find(".pontexa-nuevo.") != std::string::npos;
    EXPECT_EQ(synced, 3u);
    ASSERT_EQ(switches.size(), 4u);
    std::map<std::string, const TableSwitch*> byTable;
    for (const TableSwitch& s : switches) byTable[s.table] = &s;
    ASSERT_EQ(byTable.size(), 4u);
    for (const char* table : {"ASIGNOMT", "PROFT", "AULAT"}) {
      SCOPED_TRACE(table);
      const TableSwitch& s = *byTable.at(table);
      EXPECT_FALSE(s.removal);
      EXPECT_EQ(s.replaced, folder / (std::string(table) + ".DBF"));
      ASSERT_TRUE(s.newContent.has_value());
      EXPECT_EQ(*s.newContent, DigestOfFile(s.newFile));
      EXPECT_TRUE(platform::Utf8(s.newFile.filename()).starts_with("." + std::string(table) + ".DBF.pontexa-nuevo."));
      EXPECT_EQ(s.existed, s.oldContent.has_value());
      if (s.existed) {
        EXPECT_EQ(*s.oldContent, DigestOfFile(s.replaced));
        EXPECT_EQ(s.oldContent->sha256.size(), 64u);
        // The old bytes come from a copy of its own in the folder, never a
        // second name of the live table.
        EXPECT_TRUE(platform::Utf8(s.old.filename()).starts_with("." + std::string(table) + ".DBF.pontexa-viejo."));
        EXPECT_EQ(DigestOfFile(s.old), *s.oldContent);
        EXPECT_FALSE(fs::equivalent(s.old, s.replaced));
#ifndef _WIN32
        EXPECT_FALSE(platform::FileLock::TryExclusive(s.replaced).has_value());  // held for the switch
#endif
      } else {
        EXPECT_TRUE(s.old.empty());
      }
    }
    // Where names ignore case, asignomt.dbf is the ASIGNOMT.DBF replaced.
    EXPECT_EQ(byTable.at("ASIGNOMT")->existed, Spelling("asignomt.dbf") == "ASIGNOMT.DBF");
    EXPECT_TRUE(byTable.at("PROFT")->existed);
    const TableSwitch& soluc = *byTable.at("SOLUC");
    EXPECT_TRUE(soluc.removal);
    EXPECT_TRUE(soluc.existed);
    EXPECT_TRUE(soluc.newFile.empty());
    EXPECT_FALSE(soluc.newContent.has_value());
    EXPECT_EQ(soluc.oldContent, DigestOfFile(folder / "SOLUC.DBF"));
    EXPECT_EQ(soluc.old, folder / "SOLUC.DBF");
    EXPECT_TRUE(keeper.finished.empty());
  };
  replacement.Commit(&keeper);
  EXPECT_TRUE(called);
  EXPECT_EQ(Entries(folder.Path()), Spellings({"ASIGNOMT.DBF", "PROFT.DBF", "AULAT.DBF"}));
  EXPECT_EQ(keeper.finished, (std::vector<std::pair<std::string, bool>>{{replacement.Token(), true}}));
}

TEST_F(Replacement, KeeperThatThrowsStopsTheSwitchWithNothingChanged) {
  const auto before = Snapshot(folder.Path());
  {
    TableReplacement replacement(folder.Path());
    StageAll(replacement);
    replacement.StageRemoval("SOLUC");
    Keeper keeper;
    keeper.keep = [](std::string_view, const std::vector<TableSwitch>&) { throw pontexa::Error("sin copia"); };
    EXPECT_THROW(replacement.Commit(&keeper), pontexa::Error);
    EXPECT_TRUE(keeper.finished.empty());
    EXPECT_FALSE(fs::exists(folder / "PONTEXA.DIARIO"));
  }
  EXPECT_EQ(Snapshot(folder.Path()), before);
  EXPECT_EQ(InspectInterruptedReplacement(folder.Path()).action, PendingReplacement::Action::None);
}

// A table staged for removal goes with the switch, all or nothing with the
// others: back in place when the switch fails, and through a crash either way.
TEST_F(Replacement, StagedRemovalGoesWithTheSwitchAllOrNothing) {
  WriteBytes(folder / "SOLUC.MDX", "index");
  const auto before = Snapshot(folder.Path());
  {
    TableReplacement replacement(folder.Path());
    replacement.StageRemoval("soluc");
    StageAll(replacement);
    faults::Scoped fault([](faults::Operation op, const std::string& path) {
      return op == faults::Operation::Rename && NamesFile(path, "AULAT.DBF");  // after SOLUC went aside
    });
    EXPECT_THROW(replacement.Commit(), TableError);
  }
  EXPECT_EQ(Snapshot(folder.Path()), before);

  // Undone after a crash half-way back: SOLUC returns.
  {
    TableReplacement replacement(folder.Path());
    replacement.StageRemoval("SOLUC");
    StageAll(replacement);
    int proft = 0;
    faults::Scoped fault([&](faults::Operation op, const std::string& path) {
      if (op != faults::Operation::Rename) return false;
      return NamesFile(path, "AULAT.DBF") || (NamesFile(path, "PROFT.DBF") && ++proft > 1);
    });
    EXPECT_THROW(replacement.Commit(), TableError);
  }
  EXPECT_NE(Journal().find("DESHACER"), std::string::npos);
  EXPECT_FALSE(fs::exists(folder / "SOLUC.DBF"));
  EXPECT_EQ(InspectInterruptedReplacement(folder.Path()).action, PendingReplacement::Action::Undo);
  RecoverInterruptedReplacement(folder.Path());
  EXPECT_EQ(Snapshot(folder.Path()), before);

  // Done: SOLUC and its index are gone, the others new.
  {
    TableReplacement replacement(folder.Path());
    StageAll(replacement);
    replacement.StageRemoval("SOLUC");
    replacement.Commit();
  }
  EXPECT_EQ(Entries(folder.Path()), Spellings({"ASIGNOMT.DBF", "PROFT.DBF", "AULAT.DBF"}));
  ExpectMarks("nuevo");
}

TEST_F(Replacement, CommitNeedsEveryStagedTableWritten) {
  TableReplacement replacement(folder.Path());
  WriteTable(intercambio::kAsignomt, replacement.StagingPath("ASIGNOMT"), "nuevo");
  replacement.StagingPath("PROFT");
  EXPECT_THROW(replacement.Commit(), TableError);
  ExpectMarks("viejo");
}

TEST(ReplacementFolder, MissingFolderIsNamed) {
  TempFolder folder;
  try {
    TableReplacement replacement(folder / "QORDA");
    FAIL();
  } catch (const TableError& error) {
    EXPECT_EQ(std::string(error.what()), "No existe la carpeta de intercambio '" + (folder / "QORDA").string() + "'");
  }
  EXPECT_FALSE(fs::exists(folder / "QORDA"));
}

}  // namespace
}  // namespace pontexa::tables::prueba
