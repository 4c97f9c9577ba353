#pragma once

// Writes a dBase III+ table (version 0x03, language driver 0x57 = Windows-1252)
// with a layout of table_layout.h. Records are kept in memory and the
// file is written by WriteTo(), so a failure never leaves a half table.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tables/file_digest.h"
#include "tables/table_layout.h"

namespace pontexa::tables {

class DbfWriter {
 public:
  // `date` is the "last update" written into the header (today by default).
  explicit DbfWriter(const TableLayout& layout,
                     std::chrono::year_month_day date = Today());

  // Starts a new record with every field empty.
  void Append();
  // Field writes by name (letter case ignored). Text longer than a character
  // field is cut to its size; a numeric field takes its text form.
  void SetString(std::string_view field, std::string_view ansiText);
  void SetFloat(std::string_view field, double value);
  void SetInteger(std::string_view field, std::int32_t value);

  // The same writes by the field's position in the layout, found once with
  // FieldIndex (letter case ignored; TableError for a name the layout lacks),
  // for loops that fill many records.
  std::size_t FieldIndex(std::string_view field) const;
  void SetString(std::size_t field, std::string_view ansiText) {
    // A character field of a record being filled, the common case, costs no
    // more than its copy (a call per field is a good part of a table's
    // cost); everything else is worked out apart.
    if (field >= layout_.fields.size() || !appending_ || layout_.fields[field].type != FieldType::String) [[unlikely]]
      return SetNumberText(field, ansiText);
    char* const at = current_.data() + offsets_[field];
    const std::size_t kept = std::min(static_cast<std::size_t>(layout_.fields[field].size), ansiText.size());
    if (kept != 0) std::memcpy(at, ansiText.data(), kept);  // an empty view may hold no pointer
    // Append left the field blank; only what an earlier text wrote needs it again.
    Filled& filled = filled_[field];
    if (filled.written > kept) std::memset(at + kept, ' ', filled.written - kept);
    std::size_t trimmed = kept;
    while (trimmed > 0 && (at[trimmed - 1] == ' ' || at[trimmed - 1] == '\0')) --trimmed;
    filled.written = static_cast<std::uint16_t>(kept);
    filled.trimmed = static_cast<std::uint16_t>(trimmed);
  }
  void SetFloat(std::size_t field, double value);
  void SetInteger(std::size_t field, std::int32_t value);

  // Adds the record after the ones posted before.
  void Post();
  // Room for this many records in all, so that a table of known size is not
  // copied as it grows.
  void Reserve(std::size_t records);

  // For a large table whose number of records is known before the first one:
  // the header (holding that number) goes to `path` at once and each posted
  // record follows it in large blocks, so the records are never all in
  // memory. WriteTo(path) with the same path then ends the file, and throws
  // TableError when another number of records was posted; until then the
  // file is incomplete, so this is for a file built aside (a staging path).
  // Bytes() is not available after it.
  void StreamTo(const std::filesystem::path& path, std::size_t records);

  // For a table that is only counted (a dry run): the records posted from
  // now on are numbered but neither kept nor written anywhere.
  void Discard();

  // The record being filled: a character field as a reader reads it back
  // from the file (the stored bytes without the blanks that fill them), so
  // a later step can look records up without reading the file. TableError
  // for a numeric field.
  std::string_view StoredText(std::size_t field) const;

  std::size_t RecordCount() const;
  // The file's bytes: header, records, end mark.
  std::string Bytes() const;
  // Writes Bytes() to `path` (a new file), streamed from the records as they
  // are kept, without a copy of the whole table. The bytes are not waited
  // for on disk: a staging file is flushed by TableReplacement::Commit, with
  // the others, before the switch; a dry run's copy never needs to be.
  void WriteTo(const std::filesystem::path& path) const;
  // After a stream's WriteTo: the digest of the file it wrote (with its
  // SHA-256), taken as the bytes went out, so that nobody reads it back for
  // it. Nothing otherwise.
  std::optional<FileDigest> WrittenDigest() const;

  static std::chrono::year_month_day Today();

 private:
  std::string Header(std::size_t records) const;
  void RequireKept() const;
  // The field, checked to exist and to be on a record being filled.
  const FieldDef& Def(std::size_t field) const {
    if (field >= layout_.fields.size() || !appending_) FailDef(field);
    return layout_.fields[field];
  }
  [[noreturn]] void FailDef(std::size_t field) const;
  // SetString on anything but a character field of a record being filled.
  [[gnu::noinline]] void SetNumberText(std::size_t field, std::string_view ansiText);

  const TableLayout& layout_;
  std::chrono::year_month_day date_;
  std::vector<int> offsets_;  // of each field within a record
  // Per character field of the record being filled: the bytes its text took
  // (past them the field is blank already) and their length without the
  // blanks that fill it (what StoredText gives).
  struct Filled {
    std::uint16_t written = 0;
    std::uint16_t trimmed = 0;
  };
  std::vector<Filled> filled_;
  // The stored forms of the last numbers written, a few by their bits:
  // ASIGT writes the same hours over and over, and the text costs more to
  // make than to copy.
  struct Number {
    std::uint64_t bits = 0;
    std::uint8_t length = 0;  // 0: nothing kept
    char text[31] = {};
  };
  std::array<Number, 16> numbers_{};
  int recordLength_ = 1;
  std::string records_;       // posted records, back to back (when streaming: not yet sent)
  std::string current_;       // the record being filled
  std::size_t posted_ = 0;
  bool appending_ = false;
  bool discarding_ = false;
  struct Stream;
  std::shared_ptr<Stream> stream_;  // set by StreamTo
};

}  // namespace pontexa::tables
