/*
 * Writes and reads the journal of a table switch, and builds and recognizes the hidden names of
 * its staging, aside and journal-temporary files. A journal is a header record and a direction
 * record, then one nine-field record per table: table, staging file (or nothing for a removal),
 * table file, aside file, whether an old table existed, and the size and hash of the old and new
 * content. ParseJournal checks every field against the names this code itself would build, so
 * anything else is refused with Unreadable, whose message names the line. ReadJournal refuses
 * links, non-regular files and oversized files before parsing.
 */
#include "tables/detail/switch_journal.h"

#include <system_error>

#include "platform/file_replacement.h"
#include "platform/files.h"
#include "platform/temporary_names.h"
#include "tables/record_codec.h"

namespace fs = std::filesystem;

namespace pontexa::tables::detail {
namespace {

// ParseJournal compares the first two lines exactly, so changing these words makes journals
// already on disk unreadable.
constexpr std::string_view kHeader = "PONTEXA-DIARIO 3";
constexpr std::string_view kForward = "SUSTITUIR";  // the switch goes on
constexpr std::string_view kBackward = "DESHACER";  // the old set is being put back
constexpr std::size_t kFields = 9;
// A journal names six tables in well under a kilobyte: a larger file is none
// of ours, and is not read further.
constexpr std::size_t kLimit = 64 * 1024;
// ".ASIGNOMT.DBF" + one of these + the run's token.
constexpr std::string_view kStagingMark = ".pontexa-nuevo.";
constexpr std::string_view kAsideMark = ".pontexa-viejo.";
// AtomicFile's temporaries of the journal, should a crash leave one behind.
constexpr std::string_view kJournalTemporaryPrefix = ".PONTEXA.DIARIO.pontexa.";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::size_t kTemporaryDigits = 8;

// Builds names such as ".T.DBF.pontexa-nuevo.<token>": a leading dot, the table's file name, the
// mark, then the token. TokenOf and SwitchFileToken parse this shape back.
std::string Marked(std::string_view table, std::string_view mark, std::string_view token) {
  return "." + FileName(table) + std::string(mark) + std::string(token);
}

// Absent content writes kNothing for both size and hash, and ParseDigest takes absence only when
// both fields are kNothing.
std::string DigestSize(const std::optional<FileDigest>& digest) {
  return digest ? records::Number(digest->size) : std::string(records::kNothing);
}
std::string_view DigestHash(const std::optional<FileDigest>& digest) {
  return digest ? std::string_view(digest->hash) : records::kNothing;
}

// When both fields are not kNothing, valid needs a number and a hash that IsHashHex accepts. An
// invalid pair also returns nullopt, so callers must check valid and not only the optional.
std::optional<FileDigest> ParseDigest(std::string_view size, std::string_view hash, bool& valid) {
  valid = true;
  if (size == records::kNothing && hash == records::kNothing) return std::nullopt;
  const std::optional<std::uint64_t> bytes = records::ParseNumber(size);
  valid = bytes && IsHashHex(hash);
  if (!valid) return std::nullopt;
  FileDigest digest;
  digest.size = *bytes;
  digest.hash = std::string(hash);
  return digest;
}

}  // namespace

std::string NewToken() { return platform::RandomHex(kTokenDigits); }

std::string FileName(std::string_view table) { return std::string(table) + ".DBF"; }
std::string StagingName(std::string_view table, std::string_view token) { return Marked(table, kStagingMark, token); }
std::string AsideName(std::string_view table, std::string_view token) { return Marked(table, kAsideMark, token); }

// Returns empty unless the name is exactly the dot, the table's file name, the aside or staging
// mark, then kTokenDigits lowercase hex digits. Callers treat empty as not ours.
std::string_view TokenOf(std::string_view name, std::string_view table, bool aside) {
  const std::string prefix = "." + FileName(table) + std::string(aside ? kAsideMark : kStagingMark);
  if (!name.starts_with(prefix) || !records::IsLowerHex(name.substr(prefix.size()), kTokenDigits)) return {};
  return name.substr(prefix.size());
}

// Finds the token without knowing the table. For ".X.DBF" plus a mark, the mark sits at 6, and
// substr(1, at - 5) yields "X"; requiring at >= 6 keeps that table part at least one character
// long.
std::string_view SwitchFileToken(std::string_view name) {
  for (const std::string_view mark : {kStagingMark, kAsideMark}) {
    const std::size_t at = name.find(mark);
    if (!name.starts_with(".") || at == std::string_view::npos || at < 6 || !name.substr(0, at).ends_with(".DBF"))
      continue;
    const std::string_view token = name.substr(at + mark.size());
    if (records::IsTableName(name.substr(1, at - 5)) && records::IsLowerHex(token, kTokenDigits)) return token;
  }
  return {};
}

bool IsJournalTemporary(std::string_view name) {
  if (!name.starts_with(kJournalTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) return false;
  return records::IsLowerHex(name.substr(kJournalTemporaryPrefix.size(),
                                         name.size() - kJournalTemporaryPrefix.size() - kTemporarySuffix.size()),
                             kTemporaryDigits);
}

// The staging and aside names are stored whole, though they derive from table and token, and
// ParseJournal checks that they match. A removal stores kNothing as its staging.
std::string JournalText(const Journal& journal) {
  std::string text;
  records::AppendRecord(text, {kHeader});
  records::AppendRecord(text, {journal.backward ? kBackward : kForward});
  for (const JournalLine& line : journal.lines) {
    const std::string staging = line.removal ? std::string(records::kNothing) : StagingName(line.table, journal.token);
    records::AppendRecord(text, {line.table, staging, FileName(line.table), AsideName(line.table, journal.token),
                                 line.hadOld ? "1" : "0", DigestSize(line.oldContent), DigestHash(line.oldContent),
                                 DigestSize(line.newContent), DigestHash(line.newContent)});
  }
  return text;
}

// Each check throws at its first failure, so no partial journal is returned; lines[i].number gives
// the file's own line number for the message.
Journal ParseJournal(std::string_view content) {
  const std::vector<records::Line> lines = records::Lines(content);
  if (lines.empty() || lines[0].text != kHeader) throw Unreadable{"su primera línea no es '" + std::string(kHeader) + "'"};
  if (lines.size() < 2 || (lines[1].text != kForward && lines[1].text != kBackward))
    throw Unreadable{"su segunda línea no es " + std::string(kForward) + " ni " + std::string(kBackward)};
  Journal journal;
  journal.backward = lines[1].text == kBackward;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    const std::string at = "la línea " + std::to_string(lines[i].number);
    const std::vector<std::string_view> fields = records::Fields(lines[i].text);
    if (fields.size() != kFields)
      throw Unreadable{at + " no tiene los " + std::to_string(kFields) + " campos que escribe Pontexa"};
    JournalLine line;
    if (!records::IsTableName(fields[0])) throw Unreadable{at + " no empieza por el nombre de una tabla"};
    line.table = std::string(fields[0]);
    const auto notOurs = [&](std::string_view field) {
      return Unreadable{at + " nombra el archivo " + records::Shown(field) +
                        ", que no es de los que Pontexa prepara en la carpeta para la tabla " + line.table};
    };
    // Every line carries an aside name, which fixes the switch's token: the first line sets it and
    // each later line must repeat it.
    const std::string_view token = TokenOf(fields[3], line.table, true);
    if (token.empty()) throw notOurs(fields[3]);
    if (journal.lines.empty()) journal.token = std::string(token);
    if (token != journal.token) throw Unreadable{at + " es de otra sustitución que las anteriores"};
    // kNothing in the staging field marks a removal; any other value must be this table's staging
    // name with the same token.
    line.removal = fields[1] == records::kNothing;
    if (!line.removal && TokenOf(fields[1], line.table, false) != token) throw notOurs(fields[1]);
    if (fields[2] != FileName(line.table)) throw notOurs(fields[2]);
    if (fields[4] != "0" && fields[4] != "1") throw Unreadable{at + " no dice si la tabla existía (0 o 1)"};
    line.hadOld = fields[4] == "1";
    bool valid = false;
    line.oldContent = ParseDigest(fields[5], fields[6], valid);
    // Old content must be present exactly when the line says the table existed.
    if (!valid || line.oldContent.has_value() != line.hadOld)
      throw Unreadable{at + " no da el tamaño y la huella de la tabla anterior como los escribe Pontexa"};
    line.newContent = ParseDigest(fields[7], fields[8], valid);
    // New content must be present exactly when the line is not a removal, and removing a table
    // that never existed is refused.
    if (!valid || line.newContent.has_value() == line.removal || (line.removal && !line.hadOld))
      throw Unreadable{at + " no da el tamaño y la huella de la tabla nueva como los escribe Pontexa"};
    for (const JournalLine& earlier : journal.lines) {
      if (earlier.table == line.table) throw Unreadable{at + " nombra otra vez la tabla " + line.table};
    }
    journal.lines.push_back(std::move(line));
  }
  // A journal with both header lines but no table is refused as well.
  if (journal.lines.empty()) throw Unreadable{"no nombra ninguna tabla"};
  return journal;
}

// Commit is what puts the text in place; a crash before it can leave a temporary that
// IsJournalTemporary recognizes.
void WriteJournal(const fs::path& folder, const Journal& journal) {
  platform::AtomicFile file(folder / std::string(kJournalName));
  file.Write(JournalText(journal));
  file.Commit();
}

// Returns nullopt only when no journal exists. symlink_status does not follow links, so a link is
// refused rather than read through. A status error other than not-found fails the regular-file
// check and throws.
std::optional<Journal> ReadJournal(const fs::path& folder) {
  const fs::path file = folder / std::string(kJournalName);
  std::error_code error;
  const fs::file_status status = fs::symlink_status(file, error);
  if (status.type() == fs::file_type::not_found) return std::nullopt;
  if (fs::is_symlink(status)) throw Unreadable{"es un enlace simbólico, no el archivo que escribe Pontexa"};
  if (!fs::is_regular_file(status)) throw Unreadable{"no es un archivo normal"};
  std::string content;
  bool tooLarge = false;
  // Reading stops at the first 4096-byte piece that would push the total past kLimit, so an
  // oversized file is never read whole; exactly 64 KiB is still accepted.
  platform::ReadFileInPieces(file, 4096, [&](std::string_view piece) {
    tooLarge = content.size() + piece.size() > kLimit;
    if (!tooLarge) content += piece;
    return !tooLarge;
  });
  if (tooLarge) throw Unreadable{"es demasiado grande para ser un diario de Pontexa (más de 64 KB)"};
  return ParseJournal(content);
}

}  // namespace pontexa::tables::detail
