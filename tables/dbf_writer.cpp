/*
 * Builds dBase III tables for DbfWriter: the constructor places every field after the one-byte
 * deletion flag, Append and the Set calls fill one record buffer (current_), and Post copies it
 * onto records_. Header, Bytes and WriteTo then join header, records and end mark in memory.
 * StreamTo instead writes the header at once and lets Post send records_ to the file whenever it
 * reaches kStreamBlock bytes; WriteTo then ends that file and keeps its digest. After Discard,
 * Post counts records without keeping them. Every Set call needs an open record: Def throws unless
 * Append came first.
 */
#include "tables/dbf_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>

#include "platform/files.h"
#include "platform/utf8_path.h"
#include "tables/dbf_format.h"
#include "tables/table.h"
#include "text/cp1252.h"
#include "text/numbers.h"

namespace pontexa::tables {
namespace {

// Bytes a field takes in the record: a character field its declared size, numbers the fixed widths
// of dbf_format; any other type gives 0.
int StoredWidth(const FieldDef& field) {
  switch (field.type) {
    case FieldType::String: return field.size;
    case FieldType::Integer: return dbf::kIntegerWidth;
    case FieldType::Float: return dbf::kFloatWidth;
  }
  return 0;
}

// Low byte first, e.g. 0x0141 gives 0x41 then 0x01; bits above 16 are dropped.
void PutLE16(std::string& out, std::size_t at, std::size_t value) {
  out[at] = static_cast<char>(value & 0xFF);
  out[at + 1] = static_cast<char>(value >> 8 & 0xFF);
}

// Four bytes, low first: 1000 gives E8 03 00 00.
void PutLE32(std::string& out, std::size_t at, std::size_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// Records are sent to a streamed file in blocks of about this size.
constexpr std::size_t kStreamBlock = std::size_t{1} << 16;

// The file is mostly the table's new copy beside the old one, a name the user
// never sees: a failure names the table and its folder instead.
template <typename Action>
void OnTableFile(std::string_view table, const std::filesystem::path& path, Action action) {
  // Only platform::FileError is reworded; any other exception passes through unchanged.
  try {
    action();
  } catch (const platform::FileError& failure) {
    throw TableError("No se puede escribir la tabla " + std::string(table) + " en la carpeta " +
                     platform::Quoted(path.parent_path()) + ": " + failure.Reason());
  }
}

}  // namespace

// State of a file written by blocks; records is the count already written in its header.
struct DbfWriter::Stream {
  explicit Stream(const std::filesystem::path& path, std::size_t records)
      : file(path), records(records), digest(WithSha256::Yes) {}
  // Every byte of the file goes through here, and through its digest.
  void Write(std::string_view bytes) {
    file.Write(bytes);
    digest.Add(bytes);
  }
  platform::OutputFile file;
  std::size_t records;
  DigestInPieces digest;
  std::optional<FileDigest> written;  // once finished
  bool finished = false;
};

DbfWriter::DbfWriter(const TableLayout& layout, std::chrono::year_month_day date)
    : layout_(layout), date_(date) {
  for (const FieldDef& field : layout_.fields) {
    // recordLength_ starts at 1 for the deletion flag, so with a character field of size 10 and
    // then an integer field, the offsets are 1 and 11.
    offsets_.push_back(recordLength_);
    recordLength_ += StoredWidth(field);
  }
  // Sized once: each record is filled in place.
  current_.assign(static_cast<std::size_t>(recordLength_), ' ');
  filled_.resize(layout_.fields.size());
}

std::chrono::year_month_day DbfWriter::Today() {
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  // If localtime fails, the UTC date from the system clock is used instead.
  if (local == nullptr) return std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
  // tm_year counts from 1900 and tm_mon from 0.
  return std::chrono::year_month_day{std::chrono::year{local->tm_year + 1900},
                                     std::chrono::month{static_cast<unsigned>(local->tm_mon + 1)},
                                     std::chrono::day{static_cast<unsigned>(local->tm_mday)}};
}

std::size_t DbfWriter::FieldIndex(std::string_view name) const {
  for (std::size_t i = 0; i < layout_.fields.size(); ++i)
    if (text::SameTextIgnoringCase(layout_.fields[i].name, name)) return i;
  throw TableError("Campo '" + text::AnsiToUtf8(name) + "' no encontrado en la tabla " + std::string(layout_.name));
}

void DbfWriter::FailDef(std::size_t field) const {
  // Reached through Def: a position outside the layout is reported counted from 1; otherwise no
  // record is open.
  if (field >= layout_.fields.size())
    throw TableError("La tabla " + std::string(layout_.name) + " no tiene un campo número " +
                     text::FormatInteger(static_cast<std::int64_t>(field) + 1));
  throw TableError("No hay ningún registro nuevo en la tabla " + std::string(layout_.name));
}

void DbfWriter::Append() {
  // An open record is posted before the next one starts, so calling Append twice keeps the first.
  if (appending_) Post();
  std::memset(current_.data(), ' ', current_.size());
  current_[0] = dbf::kRecordValid;
  // Resets SetString's bookkeeping, since Append has just blanked every field.
  std::fill(filled_.begin(), filled_.end(), Filled{});
  appending_ = true;
}

void DbfWriter::Post() {
  if (!appending_) throw TableError("No hay ningún registro nuevo que guardar en la tabla " + std::string(layout_.name));
  // The header already holds the announced count, so no record beyond it is accepted.
  if (stream_ && posted_ >= stream_->records)
    throw TableError("La tabla " + std::string(layout_.name) + " recibe más registros de los " +
                     text::FormatInteger(static_cast<std::int64_t>(stream_->records)) + " anunciados");
  // While discarding, the record is counted but not kept.
  if (!discarding_) records_ += current_;
  ++posted_;
  appending_ = false;
  // With a record length of 100, the first block goes out after 656 records (65600 bytes).
  if (stream_ && records_.size() >= kStreamBlock) {
    OnTableFile(layout_.name, stream_->file.Path(), [&] { stream_->Write(records_); });
    records_.clear();
  }
}

void DbfWriter::Reserve(std::size_t records) {
  // Only the in-memory table grows to its full size; a stream keeps a single block.
  if (!stream_) records_.reserve(records * static_cast<std::size_t>(recordLength_));
}

void DbfWriter::StreamTo(const std::filesystem::path& path, std::size_t records) {
  // A stream has to start before the first record, because its header is written at once.
  if (stream_ || posted_ > 0 || appending_)
    throw TableError("La tabla " + std::string(layout_.name) + " ya tiene registros; no puede escribirse por bloques");
  // The header holds the record count in 32 bits.
  if (records > 0xFFFFFFFFu)
    throw TableError("La tabla " + std::string(layout_.name) + " no admite tantos registros");
  OnTableFile(layout_.name, path, [&] {
    auto stream = std::make_shared<Stream>(path, records);
    stream->Write(Header(records));
    // stream_ is set only after the header was written, so a failure leaves the writer holding
    // records in memory.
    stream_ = std::move(stream);
  });
  records_.clear();
  records_.shrink_to_fit();
  // Post sends the buffer once it reaches a block, so it never holds more than a block plus one
  // record.
  records_.reserve(kStreamBlock + static_cast<std::size_t>(recordLength_));
}

void DbfWriter::SetString(std::string_view field, std::string_view ansiText) { SetString(FieldIndex(field), ansiText); }
void DbfWriter::SetFloat(std::string_view field, double value) { SetFloat(FieldIndex(field), value); }
void DbfWriter::SetInteger(std::string_view field, std::int32_t value) { SetInteger(FieldIndex(field), value); }

// Def throws for a bad position or a closed record, so a character field that gets this far goes
// on to SetString's usual path.
void DbfWriter::SetNumberText(std::size_t index, std::string_view ansiText) {
  const FieldDef& def = Def(index);
  if (def.type == FieldType::String) return SetString(index, ansiText);
  char* const at = current_.data() + offsets_[index];
  // A numeric field takes the number the text stands for; '' leaves it empty.
  std::string_view trimmed = ansiText;
  while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
  // Blank text empties a numeric field.
  if (trimmed.empty()) {
    std::fill_n(at, StoredWidth(def), ' ');
    return;
  }
  // Tries '.' as the decimal mark, then ','.
  auto value = text::ParseFloat(trimmed, '.');
  if (!value) value = text::ParseFloat(trimmed, ',');
  if (!value)
    throw TableError(std::string(layout_.name) + ", campo " + std::string(def.name) + ": '" +
                     text::AnsiToUtf8(ansiText) + "' no es un número válido");
  // SetFloat handles both numeric types: an integer field gets the value rounded.
  SetFloat(index, *value);
}

void DbfWriter::SetFloat(std::size_t index, double value) {
  const FieldDef& def = Def(index);
  const auto where = [&] { return std::string(layout_.name) + ", campo " + std::string(def.name); };
  // NaN and infinities are refused whatever the field's type.
  if (!std::isfinite(value)) throw TableError(where() + ": el valor no es un número finito");
  if (def.type == FieldType::String) {
    SetString(index, text::FormatGeneral(value, '.'));
    return;
  }
  if (def.type == FieldType::Integer) {
    // Rounds half to even (2.5 gives 2, 3.5 gives 4) before checking the int32 range.
    const double rounded = text::RoundHalfEven(value);
    if (rounded < -2147483648.0 || rounded > 2147483647.0)
      throw TableError(where() + ": " + text::FormatGeneral(value, '.') + " no cabe en un entero");
    SetInteger(index, static_cast<std::int32_t>(rounded));
    return;
  }
  const auto width = static_cast<std::size_t>(dbf::kFloatWidth);
  std::uint64_t bits = 0;
  static_assert(sizeof bits == sizeof value);
  std::memcpy(&bits, &value, sizeof bits);
  static_assert(std::tuple_size_v<decltype(numbers_)> == 16);
  // Multiplying the bits by the constant and keeping the top 4 bits picks one of 16 slots. A value
  // always lands in the same slot, and values that share a slot replace each other.
  Number& kept = numbers_[(bits * 0x9E3779B97F4A7C15ULL) >> 60];  // the top 4 bits of a mixed value
  char* const field = current_.data() + offsets_[index];
  // A length of 0 marks an empty slot.
  if (kept.length != 0 && kept.bits == bits) {
    std::memcpy(field, kept.text, width);
    return;
  }
  // Large enough for the fixed notation of any finite double.
  char buffer[400];
  std::to_chars_result result{};
  // Fewer decimals when the whole part is long, so the value still fits.
  for (int decimals = dbf::kFloatDecimals; decimals >= 0; --decimals) {
    result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec == std::errc() && static_cast<std::size_t>(result.ptr - buffer) <= width) break;
  }
  const auto length = static_cast<std::size_t>(result.ptr - buffer);
  // Not even the whole part fits.
  if (result.ec != std::errc() || length > width)
    throw TableError(where() + ": " + text::FormatGeneral(value, '.') + " no cabe en el campo");
  // The number is right-aligned and padded with blanks on the left.
  std::fill_n(field, width - length, ' ');
  std::copy_n(buffer, length, field + (width - length));
  static_assert(dbf::kFloatWidth <= sizeof kept.text);
  kept.bits = bits;
  kept.length = static_cast<std::uint8_t>(width);
  std::memcpy(kept.text, field, width);
}

void DbfWriter::SetInteger(std::size_t index, std::int32_t value) {
  const FieldDef& def = Def(index);
  if (def.type == FieldType::String) {
    SetString(index, text::FormatInteger(value));
    return;
  }
  // A float field goes through SetFloat and so shares its stored forms.
  if (def.type == FieldType::Float) {
    SetFloat(index, value);
    return;
  }
  const auto width = static_cast<std::size_t>(dbf::kIntegerWidth);
  const std::string digits = text::FormatInteger(value);  // at most 11 characters
  char* const at = current_.data() + offsets_[index];
  // Right-aligned in kIntegerWidth.
  std::fill_n(at, width - digits.size(), ' ');
  std::copy_n(digits.data(), digits.size(), at + (width - digits.size()));
}

void DbfWriter::RequireKept() const {
  // After Discard there are no records to write.
  if (discarding_) throw TableError("Los registros de la tabla " + std::string(layout_.name) + " solo se han contado");
}

void DbfWriter::Discard() {
  // Streamed records are already in the file.
  if (stream_) throw TableError("La tabla " + std::string(layout_.name) + " ya se está escribiendo en un archivo");
  discarding_ = true;
  // Records posted before Discard are dropped too.
  records_.clear();
  records_.shrink_to_fit();
}

std::string_view DbfWriter::StoredText(std::size_t index) const {
  const FieldDef& def = Def(index);
  if (def.type != FieldType::String)
    throw TableError("El campo " + std::string(def.name) + " de la tabla " + std::string(layout_.name) +
                     " no es de texto");
  // What the reader drops: the fill, and any NUL (SetString measured it).
  return std::string_view(current_.data() + offsets_[index], filled_[index].trimmed);
}

// Counts discarded records as well.
std::size_t DbfWriter::RecordCount() const { return posted_; }

std::string DbfWriter::Header(std::size_t records) const {
  const std::size_t fieldCount = layout_.fields.size();
  // Fixed part, one descriptor per field, and one terminator byte.
  const std::size_t headerLength = dbf::kHeaderSize + dbf::kDescriptorSize * fieldCount + 1;
  std::string out(headerLength, '\0');
  out[0] = static_cast<char>(dbf::kDBase3);
  const int year = static_cast<int>(date_.year());
  // The year is stored as years since 1900, clamped to one byte.
  out[dbf::kDateOffset] = static_cast<char>(std::clamp(year - 1900, 0, 255));
  out[dbf::kDateOffset + 1] = static_cast<char>(static_cast<unsigned>(date_.month()));
  out[dbf::kDateOffset + 2] = static_cast<char>(static_cast<unsigned>(date_.day()));
  PutLE32(out, dbf::kRecordCountOffset, records);
  PutLE16(out, dbf::kHeaderLengthOffset, headerLength);
  PutLE16(out, dbf::kRecordLengthOffset, static_cast<std::size_t>(recordLength_));
  out[dbf::kLanguageDriverOffset] = static_cast<char>(dbf::kDriverAnsi);
  for (std::size_t i = 0; i < fieldCount; ++i) {
    const FieldDef& field = layout_.fields[i];
    const std::size_t at = dbf::kHeaderSize + dbf::kDescriptorSize * i;
    // At most kNameSize - 1 bytes are copied, so the zero-filled descriptor keeps a NUL after the
    // name.
    out.replace(at, std::min(field.name.size(), dbf::kNameSize - 1), field.name.substr(0, dbf::kNameSize - 1));
    // Both numeric types are stored as Numeric; only a float field gets decimals.
    out[at + dbf::kTypeOffset] = field.type == FieldType::String ? dbf::kCharacter : dbf::kNumeric;
    out[at + dbf::kLengthOffset] = static_cast<char>(StoredWidth(field));
    out[at + dbf::kDecimalsOffset] = static_cast<char>(field.type == FieldType::Float ? dbf::kFloatDecimals : 0);
  }
  out[headerLength - 1] = dbf::kDescriptorTerminator;
  return out;
}

std::string DbfWriter::Bytes() const {
  RequireKept();
  if (stream_)
    throw TableError("Los registros de la tabla " + std::string(layout_.name) + " ya se han enviado a su archivo");
  // The header counts every posted record.
  std::string out = Header(posted_);
  out.reserve(out.size() + records_.size() + 1);
  out += records_;
  out += dbf::kEndOfFile;
  return out;
}

std::optional<FileDigest> DbfWriter::WrittenDigest() const {
  // Empty until a streamed WriteTo has finished.
  return stream_ ? stream_->written : std::nullopt;
}

void DbfWriter::WriteTo(const std::filesystem::path& path) const {
  RequireKept();
  if (stream_) {
    Stream& stream = *stream_;
    // A stream ends only once, and only at the path it began at.
    if (stream.finished || path != stream.file.Path())
      throw TableError("La tabla " + std::string(layout_.name) + " ya se está escribiendo en otro archivo");
    if (posted_ != stream.records)
      throw TableError("La tabla " + std::string(layout_.name) + " tiene " +
                       text::FormatInteger(static_cast<std::int64_t>(posted_)) + " registros y se anunciaron " +
                       text::FormatInteger(static_cast<std::int64_t>(stream.records)));
    OnTableFile(layout_.name, path, [&] {
      // Records still buffered since the last block go out here, before the end mark.
      stream.Write(records_);
      stream.Write(std::string_view(&dbf::kEndOfFile, 1));
      stream.file.CloseUnflushed();
    });
    // finished and the digest are set only after the writes succeed, so a failed write leaves the
    // stream unfinished.
    stream.finished = true;
    stream.written = stream.digest.Result();
    return;
  }
  OnTableFile(layout_.name, path, [&] {
    // In memory the whole file is written here: header, records, end mark. No digest is taken.
    platform::OutputFile file(path);
    file.Write(Header(posted_));
    file.Write(records_);
    file.Write(std::string_view(&dbf::kEndOfFile, 1));
    file.CloseUnflushed();
  });
}

}  // namespace pontexa::tables
