// The recovery of a switch a crash interrupted: it finishes or undoes only
// what the switch itself left, read from a journal it trusts no further than
// the forms the switch writes; anything else stops it with nothing changed.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "intercambio/tablas.h"
#include "support/faults.h"
#include "platform/utf8_path.h"
#include "replacement_fixture.h"
#include "support/temp_folder.h"
#include "tables/table.h"
#include "tables/table_replacement.h"

namespace pontexa::tables::prueba {
namespace {

namespace fs = std::filesystem;
namespace faults = platform::faults;
using test_support::ReadBytes;
using test_support::TempFolder;
using test_support::WriteBytes;
using Action = PendingReplacement::Action;

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) return text;
  return text.replace(at, from.size(), to);
}

// The token of the run a journal records.
std::string TokenIn(const std::string& journal) {
  const std::size_t at = journal.find(".pontexa-viejo.");
  return at == std::string::npos ? std::string() : journal.substr(at + 15, 16);
}

// A journal line as the switch writes it.
std::string Line(const std::string& table, const std::string& token, const std::optional<FileDigest>& old,
                 const std::optional<FileDigest>& neu) {
  const auto digest = [](const std::optional<FileDigest>& d) {
    return d ? std::to_string(d->size) + "\t" + d->hash : std::string("-\t-");
  };
  return table + "\t." + table + ".DBF.pontexa-nuevo." + token + "\t" + table + ".DBF\t." + table +
         ".DBF.pontexa-viejo." + token + "\t" + (old ? "1" : "0") + "\t" + digest(old) + "\t" + digest(neu) + "\n";
}

class Interrupted : public Replacement {
 protected:
  // Recovery, its dry run and the next replacement all refuse with one
  // message holding `says`, and change nothing in `folder` nor in `also`.
  void ExpectRefusal(const std::string& says, const fs::path& also = {}) {
    const auto before = Snapshot(folder.Path());
    const auto beforeAlso = also.empty() ? decltype(before)() : Snapshot(also);
    const PendingReplacement pending = InspectInterruptedReplacement(folder.Path());
    EXPECT_EQ(pending.action, Action::Refuse);
    EXPECT_NE(pending.message.find(says), std::string::npos) << pending.message;
    EXPECT_NE(pending.message.find("No se ha cambiado nada"), std::string::npos) << pending.message;
    for (const auto& run : std::initializer_list<std::function<void()>>{
             [&] { RecoverInterruptedReplacement(folder.Path()); },
             [&] { TableReplacement next(folder.Path()); }}) {
      try {
        run();
        ADD_FAILURE() << "recovered";
      } catch (const TableError& error) {
        EXPECT_EQ(error.what(), pending.message);
      }
    }
    EXPECT_TRUE(InterruptedReplacementPending(folder.Path()));
    EXPECT_EQ(Snapshot(folder.Path()), before);
    if (!also.empty()) {
      EXPECT_EQ(Snapshot(also), beforeAlso);
    }
  }

  // The folder as SetUp made it.
  void Reset() {
    for (const auto& entry : fs::directory_iterator(folder.Path())) fs::remove_all(entry.path());
    SetUp();
  }

  fs::path Staged(const std::string& table) const {
    return folder / ("." + table + ".DBF.pontexa-nuevo." + TokenIn(Journal()));
  }
  fs::path Aside(const std::string& table) const {
    return folder / ("." + table + ".DBF.pontexa-viejo." + TokenIn(Journal()));
  }
};

TEST_F(Interrupted, RecoveryCompletesASwitchPastItsCommitPoint) {
  StopSwitchAtProft();
  const PendingReplacement pending = InspectInterruptedReplacement(folder.Path());
  EXPECT_EQ(pending.action, Action::Complete);
  EXPECT_EQ(pending.tables, (std::vector<std::string>{"ASIGNOMT", "PROFT", "AULAT"}));
  RecoverInterruptedReplacement(folder.Path());
  EXPECT_EQ(Entries(folder.Path()), kAfter);
  ExpectMarks("nuevo");
  EXPECT_EQ(InspectInterruptedReplacement(folder.Path()).action, Action::None);
}

// A crash while the old set was being put back: the journal says so, and the
// recovery goes on backwards, never forwards into a mix.
TEST_F(Interrupted, RecoveryGoesOnUndoingAnInterruptedUndo) {
  StopUndoAtProft();
  EXPECT_EQ(MarkOf(folder.Path(), "PROFT"), "nuevo");
  EXPECT_EQ(InspectInterruptedReplacement(folder.Path()).action, Action::Undo);
  RecoverInterruptedReplacement(folder.Path());
  EXPECT_EQ(Entries(folder.Path()), kBefore);
  ExpectMarks("viejo");
}

// A switch of an older version moved the old table aside where hard links
// failed: a crash between its two renames left PROFT.DBF missing, with the
// old table aside. Forward it goes.
TEST_F(Interrupted, RecoveryFinishesASwitchCaughtBetweenItsTwoRenames) {
  StopSwitchAtProft();
  fs::remove(folder / "PROFT.DBF");  // its second name, aside, holds it
  EXPECT_EQ(InspectInterruptedReplacement(folder.Path()).action, Action::Complete);
  RecoverInterruptedReplacement(folder.Path());
  EXPECT_EQ(Entries(folder.Path()), kAfter);
  ExpectMarks("nuevo");
}

TEST_F(Interrupted, LeftoversOfARunBeforeItsCommitPointGo) {
  WriteTable(intercambio::kProft, folder / ".PROFT.DBF.pontexa-nuevo.0123456789abcdef", "nuevo");
  WriteBytes(folder / ".PONTEXA.DIARIO.pontexa.0123abcd.tmp", "PONTEXA-DIARIO 3\n");
  // Named like ours, but not as the switch names them: someone else's.
  WriteBytes(folder / ".PROFT.DBF.pontexa-nuevo", "ajeno");
  WriteBytes(folder / ".PROFT.DBF.pontexa-nuevo.0123", "ajeno");
  EXPECT_EQ(InspectInterruptedReplacement(folder.Path()).action, Action::DiscardLeftovers);
  RecoverInterruptedReplacement(folder.Path());
  std::set<std::string> expected = kBefore;
  expected.insert({Spelling(".PROFT.DBF.pontexa-nuevo"), Spelling(".PROFT.DBF.pontexa-nuevo.0123")});
  EXPECT_EQ(Entries(folder.Path()), expected);
  ExpectMarks("viejo");
}

// The journal names files by bare name and nothing else, whatever way the
// folder was spelled, so that any spelling (and the other build, which
// writes CRLF by hand or through a copy) reads it.
TEST_F(Interrupted, JournalNamesFilesOnlyByBareNameWhateverTheFolderSpelling) {
  std::vector<fs::path> spellings{folder.Path(), folder.Path() / "", folder.Path() / "." / "",
                                  folder.Path() / "x" / ".."};
  std::error_code error;
  const fs::path relative = fs::relative(folder.Path(), fs::current_path(error), error);
  if (!error && !relative.empty()) {
    spellings.push_back(relative);
    spellings.push_back(relative / "");
  }
  for (const fs::path& written : spellings) {
    for (const fs::path& read : spellings) {
      SCOPED_TRACE(platform::Utf8(written) + " then " + platform::Utf8(read));
      Reset();
      {
        TableReplacement replacement(written);
        EXPECT_EQ(replacement.Folder(), folder.Path());
        StageAll(replacement);
        int journals = 0;
        faults::Scoped stop([&](faults::Operation op, const std::string& path) {
          if (op == faults::Operation::Write && path.find("PONTEXA.DIARIO") != std::string::npos) return ++journals > 1;
          return op == faults::Operation::Rename && NamesFile(path, "PROFT.DBF");
        });
        EXPECT_THROW(replacement.Commit(), TableError);
      }
      const std::string journal = Journal();
      EXPECT_EQ(journal.find_first_of("/\\:"), std::string::npos) << journal;
      EXPECT_EQ(InspectInterruptedReplacement(read).action, Action::Complete);
      RecoverInterruptedReplacement(read);
      EXPECT_EQ(Entries(folder.Path()), kAfter);
      ExpectMarks("nuevo");
    }
  }
}

TEST_F(Interrupted, JournalWithWindowsLineEndsIsUnderstood) {
  StopSwitchAtProft();
  std::string crlf;
  for (char c : Journal()) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  WriteBytes(folder / "PONTEXA.DIARIO", crlf);
  RecoverInterruptedReplacement(folder.Path());
  EXPECT_EQ(Entries(folder.Path()), kAfter);
  ExpectMarks("nuevo");
}

// A journal the switch did not write (made by hand, damaged, of another
// version, pointing outside the folder) is refused whole: nothing it names
// is moved, replaced or removed, in the folder or elsewhere.
TEST_F(Interrupted, ForeignJournalIsRefusedAndNothingIsTouched) {
  TempFolder outside;
  WriteBytes(outside / "a.txt", "keep");
  const std::string victim = platform::Utf8(outside / "a.txt");
  StopSwitchAtProft();
  const std::string real = Journal();
  const std::string token = TokenIn(real);
  const std::string staged = ".PROFT.DBF.pontexa-nuevo." + token;
  const std::string aside = ".PROFT.DBF.pontexa-viejo." + token;
  std::string lastLine = real.substr(real.rfind('\n', real.size() - 2) + 1);
  struct Case {
    const char* what;
    std::string journal;
    const char* says;
  };
  const Case cases[] = {
      {"an earlier version's line reaching outside",
       "PONTEXA-DIARIO 2\nSUSTITUIR\nPROFT\t/nope\t/nope2\t" + victim + "\t1\n", "su primera línea no es"},
      {"a table a line, without header", "ASIGNOMT\nPROFT\nAULAT\n", "su primera línea no es"},
      {"an absolute path to the right file",
       Replaced(real, staged, platform::Utf8(folder / staged)), "nombra el archivo"},
      {"the old table kept aside outside the folder", Replaced(real, aside, victim), "nombra el archivo"},
      {"a separator", Replaced(real, staged, "sub/" + staged), "nombra el archivo"},
      {"a Windows separator", Replaced(real, staged, "sub\\" + staged), "nombra el archivo"},
      {"a parent folder", Replaced(real, "\tPROFT.DBF\t", "\t../PROFT.DBF\t"), "nombra el archivo"},
      {"another table as the one replaced", Replaced(real, "\tPROFT.DBF\t", "\tSOLUC.DBF\t"), "nombra el archivo"},
      {"a token of another form", Replaced(real, "pontexa-nuevo." + token, "pontexa-nuevo.ZZ"), "nombra el archivo"},
      {"tokens of two runs", Replaced(real, "pontexa-nuevo." + token, "pontexa-nuevo.0123456789abcdef"),
       "nombra el archivo"},
      {"a short hash", Replaced(real, lastLine.substr(lastLine.size() - 3), "\n"), "la tabla nueva"},
      {"a field too many", Replaced(real, "\n" + lastLine, "\n" + lastLine.substr(0, lastLine.size() - 1) + "\tmás\n"),
       "campos"},
      {"an unknown way", Replaced(real, "SUSTITUIR", "ADELANTE"), "su segunda línea"},
      {"a table twice", real + lastLine, "otra vez la tabla"},
      {"no table", "PONTEXA-DIARIO 3\nSUSTITUIR\n", "no nombra ninguna tabla"},
      {"bytes of nothing", std::string("\x00\xff\xfe PONTEXA\x01\n\n", 14), "su primera línea no es"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(folder / "PONTEXA.DIARIO", c.journal);
    ExpectRefusal(c.says, outside.Path());
  }

  fs::remove(folder / "PONTEXA.DIARIO");
  fs::create_directory(folder / "PONTEXA.DIARIO");
  ExpectRefusal("no es un archivo normal");
  fs::remove(folder / "PONTEXA.DIARIO");
#ifndef _WIN32
  // Even a journal right in every line, reached through a link.
  WriteBytes(outside / "diario", real);
  fs::create_symlink(outside / "diario", folder / "PONTEXA.DIARIO");
  ExpectRefusal("es un enlace simbólico", outside.Path());
  fs::remove(folder / "PONTEXA.DIARIO");
  // A terabyte, sparse: refused after its first bytes, never read whole.
  WriteBytes(folder / "PONTEXA.DIARIO", real);
  fs::resize_file(folder / "PONTEXA.DIARIO", std::uintmax_t{1} << 40);
  ExpectRefusal("es demasiado grande", outside.Path());
#endif

  // The journal the switch wrote still completes it.
  WriteBytes(folder / "PONTEXA.DIARIO", real);
  RecoverInterruptedReplacement(folder.Path());
  ExpectMarks("nuevo");
  EXPECT_EQ(ReadBytes(outside / "a.txt"), "keep");
}

// A table that is no longer what the interrupted switch left (Mirvane saved
// it since) stops the recovery either way: finishing or undoing would
// overwrite or drop that work. The message names the table.
TEST_F(Interrupted, ChangedTableStopsTheRecoveryNamingIt) {
  struct Case {
    const char* what;
    bool undoing;
    std::function<void()> change;
    const char* says;
  };
  const auto saveInPlace = [&](const std::string& table) {
    std::string bytes = ReadBytes(folder / (table + ".DBF"));
    bytes.back() = bytes.back() == 'x' ? 'y' : 'x';
    std::ofstream(folder / (table + ".DBF"), std::ios::binary | std::ios::in | std::ios::out)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  };
  const Case cases[] = {
      {"Mirvane saves AULAT in place", false, [&] { saveInPlace("AULAT"); },
       "la tabla AULAT ha cambiado desde entonces"},
      {"Mirvane saves AULAT as a new file", false,
       [&] {
         WriteTable(intercambio::kAulat, folder / "aulat.tmp", "de Mirvane");
         fs::rename(folder / "aulat.tmp", folder / "AULAT.DBF");
       },
       "la tabla AULAT ha cambiado desde entonces"},
      {"PROFT, its copy set aside, saved in place", false, [&] { saveInPlace("PROFT"); },
       "la tabla PROFT ha cambiado desde entonces"},
      {"AULAT removed, and its old table aside", false,
       [&] {
         fs::remove(folder / "AULAT.DBF");
         fs::remove(Aside("AULAT"));
       },
       "la tabla AULAT ya no está"},
      {"the new PROFT staged changed", false,
       [&] { WriteTable(intercambio::kProft, Staged("PROFT"), "otra"); },
       "la nueva tabla PROFT que se había preparado ha cambiado"},
      {"the old PROFT aside replaced", false,
       [&] {
         fs::remove(Aside("PROFT"));
         WriteTable(intercambio::kProft, Aside("PROFT"), "otra");
       },
       "la tabla PROFT anterior, guardada aparte, ha cambiado"},
      {"undoing: the new PROFT saved again", true, [&] { saveInPlace("PROFT"); },
       "No se puede deshacer la sustitución de tablas que quedó a medias"},
      {"undoing: the old PROFT aside gone", true, [&] { fs::remove(Aside("PROFT")); },
       "la tabla PROFT anterior, guardada aparte, ha cambiado o ya no está"},
  };
  TempFolder kept;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    if (c.undoing) StopUndoAtProft();
    else StopSwitchAtProft();
    const fs::path left = kept / c.what;
    fs::copy(folder.Path(), left);
    c.change();
    ExpectRefusal(c.says);
    // Put back as the switch left it, the recovery goes on.
    for (const auto& entry : fs::directory_iterator(folder.Path())) fs::remove(entry.path());
    for (const auto& entry : fs::directory_iterator(left)) fs::copy_file(entry.path(), folder / entry.path().filename().string());
    RecoverInterruptedReplacement(folder.Path());
    ExpectMarks(c.undoing ? "viejo" : "nuevo");
  }
}

// A table saved after its own switch (Mirvane's work on the new set) is
// no obstacle: going forward only removes the old table kept aside, and
// that table stays as it was saved.
TEST_F(Interrupted, TableSavedAfterItsSwitchIsKeptAsSaved) {
  StopSwitchAtProft();
  WriteTable(intercambio::kAsignomt, folder / "ASIGNOMT.DBF", "de Mirvane");
  EXPECT_EQ(InspectInterruptedReplacement(folder.Path()).action, Action::Complete);
  RecoverInterruptedReplacement(folder.Path());
  EXPECT_EQ(Entries(folder.Path()), kAfter);
  EXPECT_EQ(MarkOf(folder.Path(), "ASIGNOMT"), "de Mirvane");
  EXPECT_EQ(MarkOf(folder.Path(), "PROFT"), "nuevo");
  EXPECT_EQ(MarkOf(folder.Path(), "AULAT"), "nuevo");
}

// The changed table of an export Mirvane saved over names itself, and the
// user is told how not to lose it.
TEST_F(Interrupted, RefusalSaysWhatTheUserCanDo) {
  StopSwitchAtProft();
  WriteTable(intercambio::kAulat, folder / "AULAT.DBF", "de Mirvane");
  const std::string message = InspectInterruptedReplacement(folder.Path()).message;
  EXPECT_EQ(message, "No se puede completar la sustitución de tablas que quedó a medias en la carpeta de intercambio '" +
                         platform::Utf8(folder.Path()) +
                         "': la tabla AULAT ha cambiado desde entonces (quizá la guardó Mirvane). No se ha cambiado "
                         "nada. Para no perder la tabla AULAT tal como está ahora, haga una copia de AULAT.DBF. Para "
                         "seguir, borre el archivo PONTEXA.DIARIO de esa carpeta y exporte de nuevo desde SAGA: puede "
                         "que las tablas de la carpeta mezclen ahora anteriores y nuevas.");
}

// The dry run's question changes nothing, times included, in any state.
TEST_F(Interrupted, InspectingChangesNothing) {
  const auto times = [&] {
    std::map<std::string, fs::file_time_type> seen{{".", fs::last_write_time(folder.Path())}};
    for (const auto& entry : fs::directory_iterator(folder.Path()))
      seen[platform::Utf8(entry.path().filename())] = fs::last_write_time(entry.path());
    return seen;
  };
  struct Case {
    std::function<void()> make;
    Action action;
  };
  const Case cases[] = {
      {[] {}, Action::None},
      {[&] { WriteTable(intercambio::kProft, folder / ".PROFT.DBF.pontexa-nuevo.0123456789abcdef", "x"); },
       Action::DiscardLeftovers},
      {[&] { StopSwitchAtProft(); }, Action::Complete},
      {[&] { StopUndoAtProft(); }, Action::Undo},
      {[&] {
         StopSwitchAtProft();
         WriteTable(intercambio::kAulat, folder / "AULAT.DBF", "de Mirvane");
       },
       Action::Refuse},
  };
  for (const Case& c : cases) {
    Reset();
    c.make();
    const auto before = Snapshot(folder.Path());
    const auto beforeTimes = times();
    EXPECT_EQ(InspectInterruptedReplacement(folder.Path()).action, c.action);
    EXPECT_EQ(InterruptedReplacementPending(folder.Path()), c.action != Action::None);
    EXPECT_EQ(Snapshot(folder.Path()), before);
    EXPECT_EQ(times(), beforeTimes);
  }
}

#ifndef _WIN32  // symbolic links need privileges on Windows
// A linked table's target is found again from the link in the folder; the
// journal never carries it. A link changed since is a changed table.
TEST_F(Interrupted, RecoveryFindsALinkedTableFromItsLink) {
  const fs::path elsewhere = folder / "real";
  fs::create_directory(elsewhere);
  fs::rename(folder / "AULAT.DBF", elsewhere / "aulas.dbf");
  fs::create_symlink("real/aulas.dbf", folder / "AULAT.DBF");
  int journals = 0;
  StopSwitch([&](faults::Operation op, const std::string& path) {
    if (op == faults::Operation::Write && path.find("PONTEXA.DIARIO") != std::string::npos) return ++journals > 1;
    return op == faults::Operation::Rename && NamesFile(path, "aulas.dbf");
  });
  EXPECT_EQ(Journal().find("real"), std::string::npos) << Journal();
  EXPECT_EQ(Journal().find("aulas"), std::string::npos) << Journal();

  // Pointed meanwhile at another table: that one is not replaced.
  const fs::path other = folder / "otra";
  fs::create_directory(other);
  WriteTable(intercambio::kAulat, other / "aulas.dbf", "otra");
  fs::remove(folder / "AULAT.DBF");
  fs::create_symlink("otra/aulas.dbf", folder / "AULAT.DBF");
  ExpectRefusal("la tabla AULAT ha cambiado", other);

  fs::remove(folder / "AULAT.DBF");
  fs::create_symlink("real/aulas.dbf", folder / "AULAT.DBF");
  RecoverInterruptedReplacement(folder.Path());
  EXPECT_TRUE(fs::is_symlink(folder / "AULAT.DBF"));
  ExpectMarks("nuevo");
  EXPECT_EQ(Entries(elsewhere), std::set<std::string>{"aulas.dbf"});
  EXPECT_EQ(MarkOf(other, "AULAS"), "otra");
}

// A hand-made journal and link aimed at a file the user can reach: the
// journal is in every way one the switch could write, with that file's
// own hash, and still nothing reaches it.
TEST_F(Interrupted, HandMadeJournalAndLinkNeverReachAnotherFile) {
  TempFolder outside;
  WriteTable(intercambio::kAulat, outside / "propia.dbf", "de otro usuario");
  WriteBytes(outside / "tesis.txt", "el trabajo de otro usuario");
  const std::string token = "0123456789abcdef";
  struct Case {
    const char* what;
    const char* target;
    std::string journal;
    const char* says;
  };
  const Case cases[] = {
      {"undo a table said not to have existed", "propia.dbf",
       "PONTEXA-DIARIO 3\nDESHACER\n" + Line("AULAT", token, std::nullopt, DigestOfFile(outside / "propia.dbf")),
       "la tabla AULAT es ahora un enlace simbólico"},
      {"roll forward over a file that is no table", "tesis.txt",
       "PONTEXA-DIARIO 3\nSUSTITUIR\n" +
           Line("AULAT", token, DigestOfFile(outside / "tesis.txt"), DigestOfFile(outside / "tesis.txt")),
       "que no es una tabla dBase"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(folder / "AULAT.DBF");
    fs::create_symlink(outside / c.target, folder / "AULAT.DBF");
    WriteBytes(folder / "PONTEXA.DIARIO", c.journal);
    ExpectRefusal(c.says, outside.Path());
  }
}
#endif

}  // namespace
}  // namespace pontexa::tables::prueba
