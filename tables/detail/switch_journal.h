#pragma once

// The files a switch of the tables makes in the exchange folder, and its
// journal, PONTEXA.DIARIO: while the journal exists, the staging files it
// names are the tables' real content and the old tables set aside are kept
// until the switch is finished or undone. Its format:
//
//   PONTEXA-DIARIO 3
//   SUSTITUIR | DESHACER                    (on with the switch, or back)
//   TABLA  staging|-  TABLA.DBF  aside  1|0  old size|-  old hash|-  new size|-  new hash|-
//
// one line per table (records of tables/record_codec.h), naming files only
// by the bare names the switch itself makes, so that the folder may be
// reached by another path next time (C:\QORDA under Wine and its Linux path)
// and both builds read what either wrote; the hashes are XXH64. A journal
// that names anything else, or says anything else, is none of ours.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tables/file_digest.h"

namespace pontexa::tables::detail {

inline constexpr std::string_view kJournalName = "PONTEXA.DIARIO";

// A new token: names one switch's files, kTokenDigits hex digits.
inline constexpr std::size_t kTokenDigits = 16;
std::string NewToken();

// The names the switch gives the files of `table` ("ASIGNOMT").
std::string FileName(std::string_view table);  // "ASIGNOMT.DBF"
std::string StagingName(std::string_view table, std::string_view token);
std::string AsideName(std::string_view table, std::string_view token);

// The token of `name` when it is the staging file (`aside` false) or the
// old table set aside of `table`; empty otherwise.
std::string_view TokenOf(std::string_view name, std::string_view table, bool aside);
// The token of `name` when it is a staging file or an old table set aside
// of any table; empty otherwise.
std::string_view SwitchFileToken(std::string_view name);
// Whether `name` is a temporary AtomicFile left while writing the journal.
bool IsJournalTemporary(std::string_view name);

// One table of a journal.
struct JournalLine {
  std::string table;
  bool removal = false;
  bool hadOld = false;
  std::optional<FileDigest> oldContent, newContent;
};

struct Journal {
  bool backward = false;
  std::string token;
  std::vector<JournalLine> lines;
};

// Why a journal is none that Pontexa wrote.
struct Unreadable {
  std::string reason;
};

// Writes the journal atomically (the commit point of a switch). Throws as
// AtomicFile does.
void WriteJournal(const std::filesystem::path& folder, const Journal& journal);
// The folder's journal: nothing when there is none; Unreadable when it is
// not one of ours; pontexa::Error when it cannot be read at all.
std::optional<Journal> ReadJournal(const std::filesystem::path& folder);
// The text of a journal, and back (Unreadable).
std::string JournalText(const Journal& journal);
Journal ParseJournal(std::string_view content);

}  // namespace pontexa::tables::detail
