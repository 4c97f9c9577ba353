/*
 * Holds a dBase table read whole into memory and serves every Table and Field read from it through
 * Impl. Open finds the file or takes the one given, reads it under an exclusive lock or as a
 * shared snapshot, and parses the header and the list of records not deleted. It changes the held
 * state only after every step has succeeded. Navigation moves `position` over `live`, and each
 * Field read decodes its field's bytes on the record at that position. Locate builds a text index
 * per field on first use, and walks the records instead for a field whose values do not all read.
 */
#include "tables/table.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/error_context.h"
#include "platform/files.h"
#include "platform/locks.h"
#include "tables/code_pages.h"
#include "tables/dbf_header.h"
#include "tables/table_file.h"
#include "tables/field_values.h"
#include "tables/text_index.h"
#include "text/cp1252.h"
#include "text/numbers.h"
#include "platform/utf8_path.h"

namespace fs = std::filesystem;

namespace pontexa::tables {
namespace {

using dbf::Decoding;
using dbf::FieldValue;


// True for the decodings whose values are numbers: AsInteger and AsFloat read an empty value of
// these as 0, while an empty value of any other decoding goes on to the text conversion.
bool IsNumeric(Decoding decoding) {
  switch (decoding) {
    case Decoding::Numeric:
    case Decoding::IntegerLE:
    case Decoding::IntegerDBase7:
    case Decoding::DoubleLE:
    case Decoding::DoubleDBase7:
    case Decoding::Currency: return true;
    default: return false;
  }
}

}  // namespace

struct Table::Impl {
  fs::path folder;
  std::string name;
  text::RegionalSettings settings;
  std::optional<fs::path> file;  // set by SetFile
  bool exclusive = true;

  bool active = false;
  // Kept only after an exclusive open; a shared open stores an empty optional here.
  std::optional<platform::FileLock> lock;
  // The whole file; RawAt slices each field's bytes out of it using the header's lengths and
  // offsets.
  std::string bytes;
  dbf::Header header;
  // Rebuilt from the header's language driver on each Open. Identity means stored text needs no
  // conversion to Windows-1252.
  dbf::CodePageConverter converter{dbf::CodePage::Cp1252};
  std::unordered_map<std::string, std::size_t> fieldsByName;  // case-insensitive key -> field
  std::vector<std::uint32_t> live;  // record numbers (from 0) of the records not deleted
  std::size_t position = 0;         // into `live`
  // Set when Next passes the last record or a lookup finds nothing. `position` still names a
  // record (the last one), so reads on the current record keep working.
  bool eof = true;

  // Locate: per field, the first position of each value; fields whose values
  // do not all read are walked instead.
  std::unordered_map<std::size_t, TextIndex> indexes;
  // A field placed here never gets an index until the next Open or Close clears the set.
  std::unordered_set<std::size_t> walkOnly;

  [[noreturn]] void Fail(const std::string& message) const { throw TableError(message); }

  // Checked before the file is opened: a FIFO would hang the open, a folder
  // would read as nonsense.
  void RequireRegular(const fs::path& path) const {
    // With an error_code, status does not throw; a path whose status cannot be read passes this
    // check.
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    const std::string named = "La tabla " + name + " ('" + platform::Utf8(path) + "')";
    if (fs::is_directory(status)) Fail(named + " es una carpeta, no un archivo");
    if (!error && fs::exists(status) && !fs::is_regular_file(status))
      Fail(named + " no es un archivo normal (es una tubería, un dispositivo o un socket)");
  }

  void RequireActive() const {
    if (!active) Fail("La tabla " + name + " no está abierta");
  }

  // A Field kept from an earlier opening may point past the fields of this one.
  void RequireField(std::size_t field) const {
    RequireActive();
    if (field >= header.fields.size()) Fail("El campo ya no existe en la tabla " + name);
  }

  // Always names the current record, so only reads of the current record use it.
  std::string Where(std::size_t field) const {
    return name + ", campo " + header.fields[field].name + ", registro " + std::to_string(RecordNumber());
  }

  // Turns the 0-based number stored in `live` into a 1-based file number that counts deleted
  // records: with live = {0, 2, 3} and position 1 it gives 3. An empty table gives 0.
  std::size_t RecordNumber() const { return live.empty() ? 0 : live[position] + 1; }

  std::optional<std::size_t> FindField(std::string_view fieldName) const {
    const auto it = fieldsByName.find(text::CaseInsensitiveKey(fieldName));
    if (it == fieldsByName.end()) return std::nullopt;
    return it->second;
  }

  std::string_view RawAt(std::size_t field, std::size_t at) const {
    const dbf::FieldLayout& layout = header.fields[field];
    // Records start after headerLength, each recordLength bytes long. For headerLength 97,
    // recordLength 40, file record 2 and field offset 1, the field starts at 97 + 80 + 1 = 178.
    const std::size_t start = header.headerLength + static_cast<std::size_t>(live[at]) * header.recordLength + layout.offset;
    return std::string_view(bytes).substr(start, layout.length);
  }

  // The value of a field on the record at `at` in `live` (the current one by default).
  FieldValue ValueAt(std::size_t field, std::size_t at) const {
    // An empty table has no record, so every field reads as empty and RawAt is never reached with
    // an empty `live`.
    if (live.empty()) return FieldValue::Empty();
    const dbf::FieldLayout& layout = header.fields[field];
    const std::string_view raw = RawAt(field, at);
    auto value = dbf::ParseField(layout.decoding, raw, layout.decimals);
    // A stored value that does not parse raises TableError. The message shows the stored text with
    // blanks and NULs trimmed from both ends, converted to Windows-1252 and then to UTF-8.
    if (!value) {
      std::string_view trimmed = raw;
      while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\0')) trimmed.remove_prefix(1);
      while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\0')) trimmed.remove_suffix(1);
      const std::string shown = text::AnsiToUtf8(converter.ToAnsi(trimmed));
      Fail(name + ", campo " + layout.name + ", registro " + std::to_string(live[at] + 1) + ": el valor guardado '" +
           shown + "' no es válido para un campo de tipo " + std::string(1, layout.type) + " (la tabla está dañada)");
    }
    // Only text values pass through the code page converter, and only when the table is not
    // already in Windows-1252.
    if (value->kind == FieldValue::Kind::Text && !converter.Identity()) value->text = converter.ToAnsi(value->text);
    return *std::move(value);
  }

  // AsString of a field on the record at `at`. A character field of a table
  // already in Windows-1252 is its stored bytes without the fill, read in
  // place: the lookups and the steps that follow them read these most.
  std::string StringAt(std::size_t field, std::size_t at) const {
    if (!live.empty() && header.fields[field].decoding == Decoding::Character && converter.Identity()) {
      std::string_view raw = RawAt(field, at);
      while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\0')) raw.remove_suffix(1);
      return std::string(raw);
    }
    return StringOf(ValueAt(field, at));
  }

  // For a temporary value, the text is moved out instead of copied; other kinds go to the const
  // overload.
  std::string StringOf(FieldValue&& value) const {
    if (value.kind == FieldValue::Kind::Text) return std::move(value.text);
    return StringOf(static_cast<const FieldValue&>(value));
  }

  std::string StringOf(const FieldValue& value) const {
    switch (value.kind) {
      case FieldValue::Kind::Text: return value.text;
      case FieldValue::Kind::Integer: return text::FormatInteger(value.integer);
      case FieldValue::Kind::Real: return text::FormatGeneral(value.real, settings.decimalSeparator);
      case FieldValue::Kind::Empty:
      case FieldValue::Kind::Unread: return {};
    }
    // Reached only for a kind outside the enumerators; it keeps every path returning.
    return {};
  }

  void Open() {
    if (active) return;
    fs::path path;
    // A file given by SetFile is used as given and only checked to exist; otherwise the folder is
    // searched for the table's .DBF name without regard to case.
    if (file) {
      path = *file;
      std::error_code error;
      if (!fs::exists(fs::status(path, error))) Fail("No existe la tabla " + name + " ('" + platform::Utf8(path) + "')");
    } else {
      auto found = FindTableFile(folder, name);
      if (!found) Fail("No existe la tabla " + name + " en la carpeta '" + platform::Utf8(folder) + "'");
      path = *found;
    }
    RequireRegular(path);
    std::optional<platform::FileLock> held;
    std::string content;
    // TableErrors raised by the Fail calls inside pass through unchanged; any other pontexa::Error
    // is rewrapped with the table's name and path.
    try {
      if (exclusive) {
        // The lock is taken before the read; an empty result means another holder has the file.
        held = platform::FileLock::TryExclusive(path);
        if (!held) Fail("La tabla " + name + " está en uso por otro programa");
        content = platform::ReadFile(path);
      } else {
        // An empty snapshot means the file could not be read with shared access, and it is
        // reported as in use.
        std::optional<std::string> snapshot = platform::ReadFileShared(path);
        if (!snapshot) Fail("La tabla " + name + " está en uso por otro programa");
        content = *std::move(snapshot);
      }
    } catch (const TableError&) {
      throw;
    } catch (const pontexa::Error& error) {
      Fail(WithContext("No se puede abrir la tabla " + name, platform::Quoted(path), error.what()));
    }
    // Parsed into locals, so a damaged file leaves every member as it was; `held` releases its
    // lock as the exception leaves.
    dbf::Header parsed;
    std::vector<std::uint32_t> current;
    try {
      parsed = dbf::ParseHeader(content);
      current = dbf::LiveRecords(content, parsed);
    } catch (const dbf::FormatError& error) {
      Fail("La tabla " + name + " ('" + platform::Utf8(path) + "') está dañada: " + error.what());
    }

    // Hidden fields get no name. When two names are equal ignoring case, try_emplace keeps the
    // first, so `Name` and `NAME` both find the earlier field.
    std::unordered_map<std::string, std::size_t> byName;
    for (std::size_t i = 0; i < parsed.fields.size(); ++i)
      if (!parsed.fields[i].hidden) byName.try_emplace(text::CaseInsensitiveKey(parsed.fields[i].name), i);

    converter = dbf::CodePageConverter(dbf::CodePageOfDriver(parsed.languageDriver));
    bytes = std::move(content);
    header = std::move(parsed);
    fieldsByName = std::move(byName);
    live = std::move(current);
    lock = std::move(held);
    // Indexes and walk-only marks describe the old contents and positions, so they are dropped.
    indexes.clear();
    walkOnly.clear();
    position = 0;
    eof = live.empty();
    active = true;
  }

  void Close() {
    if (!active) return;
    // The header, field names and converter are kept: Field::Name still answers after Close, and
    // every read is stopped by `active`.
    active = false;
    lock.reset();
    bytes = std::string();
    live = {};
    indexes.clear();
    walkOnly.clear();
    position = 0;
    eof = true;
  }

  // A linear search in record order. On a match, the match becomes the current record. Without
  // one, position stays on the last record and eof is set. A value that does not read raises from
  // StringAt with position already on its record.
  bool Walk(std::size_t field, std::string_view value) {
    for (std::size_t at = 0; at < live.size(); ++at) {
      position = at;
      if (StringAt(field, at) == value) {
        eof = false;
        return true;
      }
    }
    eof = true;
    return false;
  }

  bool Locate(std::size_t field, std::string_view value) {
    if (live.empty()) {
      eof = true;
      return false;
    }
    if (walkOnly.count(field)) return Walk(field, value);
    auto it = indexes.find(field);
    if (it == indexes.end()) {
      // Records are inserted in ascending position, so the index's first position for a value is
      // the same record a walk would stop at.
      TextIndex index(live.size());
      try {
        for (std::size_t at = 0; at < live.size(); ++at)
          index.Insert(StringAt(field, at), static_cast<std::uint32_t>(at));
      } catch (const TableError&) {
        // A value that does not read: the walk raises exactly where a reader would.
        walkOnly.insert(field);
        return Walk(field, value);
      }
      it = indexes.emplace(field, std::move(index)).first;
    }
    const std::optional<std::size_t> found = it->second.Find(value);
    if (!found) {
      // A failed lookup ends on the last record with eof set, the same state a failed walk leaves.
      position = live.size() - 1;
      eof = true;
      return false;
    }
    position = *found;
    eof = false;
    return true;
  }
};

// ---------------------------------------------------------------------------
// Field

const std::string& Field::Name() const {
  // An index past the current header gets the empty name, so messages about a stale Field can
  // still be built.
  static const std::string kNone;
  const auto& fields = table_->impl_->header.fields;
  return index_ < fields.size() ? fields[index_].name : kNone;
}

std::string Field::AsString() const {
  const Table::Impl& impl = *table_->impl_;
  impl.RequireField(index_);
  // Reads whatever record is current when called, not the one current when the Field was taken.
  return impl.StringAt(index_, impl.position);
}

std::int32_t Field::AsInteger() const {
  const Table::Impl& impl = *table_->impl_;
  impl.RequireField(index_);
  const auto& layout = impl.header.fields[index_];
  const FieldValue value = impl.ValueAt(index_, impl.position);
  // A double outside the int32 range cannot be cast with a defined result, so it is refused first:
  // 2147483647.6 rounds to 2147483648 and fails. Halves round to even, so 2.5 gives 2 and 3.5
  // gives 4.
  auto inRange = [&](double v) -> std::int32_t {
    if (!(v >= -2147483648.0 && v <= 2147483647.0))  // NaN fails here too
      impl.Fail(impl.Where(index_) + ": '" + impl.StringOf(value) + "' no es un valor entero válido");
    return static_cast<std::int32_t>(v);
  };
  switch (value.kind) {
    case FieldValue::Kind::Integer: return inRange(static_cast<double>(value.integer));
    case FieldValue::Kind::Real: return inRange(text::RoundHalfEven(value.real));
    case FieldValue::Kind::Empty:
      if (IsNumeric(layout.decoding)) return 0;
      break;
    default: break;
  }
  // Any other kind is read in its string form and parsed; on failure the text is converted to
  // UTF-8 for the message.
  const std::string textValue = impl.StringOf(value);
  if (const auto parsed = text::ParseInt32(textValue)) return *parsed;
  impl.Fail(impl.Where(index_) + ": '" + text::AnsiToUtf8(textValue) + "' no es un valor entero válido");
}

double Field::AsFloat() const {
  const Table::Impl& impl = *table_->impl_;
  impl.RequireField(index_);
  const auto& layout = impl.header.fields[index_];
  const FieldValue value = impl.ValueAt(index_, impl.position);
  switch (value.kind) {
    case FieldValue::Kind::Integer: return static_cast<double>(value.integer);
    case FieldValue::Kind::Real: return value.real;
    case FieldValue::Kind::Empty:
      if (IsNumeric(layout.decoding)) return 0;
      break;
    default: break;
  }
  const std::string textValue = impl.StringOf(value);
  // Uses the decimal separator of the settings the table was built with.
  if (const auto parsed = text::ParseFloat(textValue, impl.settings.decimalSeparator)) return *parsed;
  impl.Fail(impl.Where(index_) + ": '" + text::AnsiToUtf8(textValue) + "' no es un valor de coma flotante válido");
}

// ---------------------------------------------------------------------------
// Table

Table::Table(fs::path folder, std::string tableName, text::RegionalSettings settings)
    : impl_(std::make_unique<Impl>()) {
  impl_->folder = std::move(folder);
  impl_->name = std::move(tableName);
  impl_->settings = settings;
}

Table::~Table() = default;

void Table::SetFile(fs::path file) { impl_->file = std::move(file); }
void Table::SetExclusive(bool exclusive) { impl_->exclusive = exclusive; }
bool Table::Exclusive() const { return impl_->exclusive; }
void Table::Open() { impl_->Open(); }
void Table::Close() { impl_->Close(); }
bool Table::Active() const { return impl_->active; }

// On an empty table eof stays set, so a loop started by First reads nothing.
void Table::First() {
  impl_->RequireActive();
  impl_->position = 0;
  impl_->eof = impl_->live.empty();
}

void Table::Next() {
  impl_->RequireActive();
  // Once at the end, Next does nothing; only First or a successful Locate clears eof.
  if (impl_->eof) return;
  if (impl_->position + 1 < impl_->live.size()) {
    ++impl_->position;
  } else {
    impl_->eof = true;  // stays on the last record, as a walk past the end does
  }
}

// A closed table reads as being at its end, so a loop over it ends at once.
bool Table::Eof() const { return !impl_->active || impl_->eof; }

std::size_t Table::RecordNumber() const { return impl_->active ? impl_->RecordNumber() : 0; }

std::size_t Table::RecordCount() const { return impl_->active ? impl_->live.size() : 0; }

Field Table::FieldByName(std::string_view name) const {
  impl_->RequireActive();
  const auto index = impl_->FindField(name);
  if (!index) impl_->Fail("Campo '" + text::AnsiToUtf8(name) + "' no encontrado en la tabla " + impl_->name);
  // The Field holds only this table and an index. RequireField refuses it later if a reopening
  // leaves fewer fields.
  return Field(this, *index);
}

Field Table::ReadableFieldByName(std::string_view name) const {
  const Field field = FieldByName(name);
  const dbf::FieldLayout& layout = impl_->header.fields[field.index_];
  // Memo-type data lives in another file, so reading such a field here would always give ''.
  if (layout.decoding == Decoding::Memo)
    impl_->Fail("El campo " + layout.name + " de la tabla " + impl_->name + " es de tipo " + std::string(1, layout.type) +
                " (memo o binario), cuyos valores no se pueden leer");
  return field;
}

bool Table::HasField(std::string_view name) const {
  // A closed table answers false instead of raising.
  return impl_->active && impl_->FindField(name).has_value();
}

bool Table::Locate(std::string_view keyField, std::string_view value) {
  impl_->RequireActive();
  const auto index = impl_->FindField(keyField);
  if (!index) impl_->Fail("Campo '" + text::AnsiToUtf8(keyField) + "' no encontrado en la tabla " + impl_->name);
  return impl_->Locate(*index, value);
}

bool Table::Locate(const Field& keyField, std::string_view value) {
  impl_->RequireActive();
  // An index from another table's Field would pick an unrelated field here, so such a Field is
  // refused.
  if (keyField.table_ != this) impl_->Fail("El campo '" + keyField.Name() + "' no es de la tabla " + impl_->name);
  impl_->RequireField(keyField.index_);
  return impl_->Locate(keyField.index_, value);
}

const std::string& Table::Name() const { return impl_->name; }

}  // namespace pontexa::tables
