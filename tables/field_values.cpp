/*
 * Decodes the bytes of one dBase or FoxPro field into a FieldValue. ParseField picks one parser
 * per Decoding. Each parser whose type can be blank asks IsEmptyValue (after any width check) and
 * gives Empty there; otherwise it checks the bytes' shape and gives nothing when they are no value
 * of the type. Binary numbers are assembled byte by byte in the order their format stores them, so
 * the host's byte order never matters. Both timestamp formats end in FormatTimestamp, so they
 * yield the same text.
 */
#include "tables/field_values.h"

#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>

namespace pontexa::tables::dbf {
namespace {

// The julian day number of 1970-01-01, the epoch of sys_days: subtracting it turns a julian day
// into a chrono day count.
constexpr std::int64_t kJulianDayOf1970 = 2440588;
constexpr std::int64_t kMillisecondsPerDay = 86'400'000;
constexpr double kCurrencyScale = 10'000.0;
// Flipped by the dBase 7 integer decoder; the 64-bit one tells a stored positive double from a
// negative one.
constexpr std::uint32_t kSignBit32 = 0x8000'0000u;
constexpr std::uint64_t kSignBit64 = 0x8000'0000'0000'0000ull;

// Blank and NUL both count as padding, for emptiness and for trimming alike.
bool IsFill(char c) { return c == ' ' || c == '\0'; }

bool AllFill(std::string_view bytes) {
  for (char c : bytes)
    if (!IsFill(c)) return false;
  return true;
}

bool AllZero(std::string_view bytes) {
  for (char c : bytes)
    if (c != '\0') return false;
  return true;
}

// Strips padding from both ends only, so "1 2" keeps its inner blank and later fails
// IsDecimalText.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsFill(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsFill(text.back())) text.remove_suffix(1);
  return text;
}

// The caller guarantees at least four bytes (each parser checks the width first). Bytes 01 00 00
// 00 give 1 here, and 0x01000000 from LoadBE32.
std::uint32_t LoadLE32(std::string_view b) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[i]);
  return v;
}

std::uint32_t LoadBE32(std::string_view b) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(b[i]);
  return v;
}

std::uint64_t LoadLE64(std::string_view b) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[i]);
  return v;
}

std::uint64_t LoadBE64(std::string_view b) {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | static_cast<unsigned char>(b[i]);
  return v;
}

// dBase 7 stores doubles so that their bytes sort like their values: positive
// numbers with the sign bit set, negative ones with every bit inverted.
double DecodeSortableDouble(std::uint64_t bits) {
  // A set sign bit marks a stored positive: clearing it restores the value. A clear one marks a
  // stored negative: inverting every bit restores it.
  bits = (bits & kSignBit64) ? (bits ^ kSignBit64) : ~bits;
  return std::bit_cast<double>(bits);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// [sign] digits [. digits] [E [sign] digits], with digits on at least one side
// of the point: what dBase writers put into N and F fields.
bool IsDecimalText(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < t.size() && IsDigit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && IsDigit(t[i])) ++i, ++digits;
  }
  // A lone point or sign has no digits on either side.
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t exponentDigits = 0;
    while (i < t.size() && IsDigit(t[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  return i == t.size();
}

std::string TwoDigits(unsigned value) {
  // Only the last two decimal digits are kept, so a value of 123 would give "23"; the callers pass
  // months, days and clock fields, all below 100.
  std::string s(2, '0');
  s[0] = static_cast<char>('0' + value / 10 % 10);
  s[1] = static_cast<char>('0' + value % 10);
  return s;
}

// "YYYY-MM-DD HH:MM:SS" of a julian day number and the milliseconds into it.
std::optional<FieldValue> FormatTimestamp(std::int64_t julianDay, std::int64_t milliseconds) {
  using namespace std::chrono;
  if (milliseconds < 0 || milliseconds >= kMillisecondsPerDay) return std::nullopt;
  // Years 1 to 9999 only: beyond them the text would not have four digits.
  constexpr std::int64_t kFirst = 1721426;  // 0001-01-01
  constexpr std::int64_t kLast = 5373484;   // 9999-12-31
  if (julianDay < kFirst || julianDay > kLast) return std::nullopt;
  // julianDay 2440589 is one day past the epoch, giving 1970-01-02.
  const year_month_day date{sys_days{} + days{julianDay - kJulianDayOf1970}};
  // Milliseconds below a second are dropped: 1999 ms gives second 1.
  const std::int64_t seconds = milliseconds / 1000;
  std::string text;
  char year[8];
  auto [end, ec] = std::to_chars(year, year + sizeof year, static_cast<int>(date.year()));
  (void)ec;
  // Pads years below 1000 with leading zeros: year 5 becomes "0005". Year 9999 is the largest
  // allowed, so the eight-char buffer is ample.
  text.append(4 - (end - year), '0');
  text.append(year, end);
  text += '-' + TwoDigits(static_cast<unsigned>(date.month())) + '-' +
          TwoDigits(static_cast<unsigned>(date.day())) + ' ' +
          TwoDigits(static_cast<unsigned>(seconds / 3600)) + ':' +
          TwoDigits(static_cast<unsigned>(seconds / 60 % 60)) + ':' +
          TwoDigits(static_cast<unsigned>(seconds % 60));
  return FieldValue::OfText(std::move(text));
}

}  // namespace

bool IsEmptyValue(Decoding decoding, std::string_view bytes) {
  switch (decoding) {
    case Decoding::Character:
    case Decoding::Numeric:
    case Decoding::Date:
    case Decoding::Logical:
      // An empty view is all fill, so a zero-width field counts as empty.
      return AllFill(bytes);
    case Decoding::IntegerDBase7:
    case Decoding::DoubleDBase7:
    case Decoding::TimestampDBase7:
      return AllZero(bytes);
    case Decoding::DateTimeFox:
      // FoxPro writes an empty T field either as NULs or as blanks.
      return AllZero(bytes) || AllFill(bytes);
    case Decoding::IntegerLE:
    case Decoding::DoubleLE:
    case Decoding::Currency:
      // Every bit pattern of these binary numbers is a value, zero included.
      return false;
    case Decoding::Memo:
    case Decoding::Hidden:
      return false;
  }
  return false;
}

std::optional<FieldValue> ParseCharacter(std::string_view bytes) {
  if (IsEmptyValue(Decoding::Character, bytes)) return FieldValue::Empty();
  while (IsFill(bytes.back())) bytes.remove_suffix(1);
  return FieldValue::OfText(std::string(bytes));
}

std::optional<FieldValue> ParseNumeric(std::string_view bytes, int decimals) {
  if (IsEmptyValue(Decoding::Numeric, bytes)) return FieldValue::Empty();
  const std::string_view text = Trim(bytes);
  if (!IsDecimalText(text)) return std::nullopt;
  // from_chars takes no '+'.
  std::string_view digits = text.front() == '+' ? text.substr(1) : text;
  // Whole numbers are tried first: "  42" with 0 decimals gives Integer 42. "1.5", "1E3" or a
  // value beyond int64 leaves `end` short or fails, and falls to the double parse below.
  if (decimals == 0) {
    std::int64_t whole = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), whole);
    if (ec == std::errc() && end == digits.data() + digits.size()) return FieldValue::OfInteger(whole);
  }
  double value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec == std::errc::result_out_of_range) return std::nullopt;
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return FieldValue::OfReal(value);
}

std::optional<FieldValue> ParseIntegerLE(std::string_view bytes) {
  if (bytes.size() != 4) return std::nullopt;
  return FieldValue::OfInteger(static_cast<std::int32_t>(LoadLE32(bytes)));
}

std::optional<FieldValue> ParseIntegerDBase7(std::string_view bytes) {
  if (bytes.size() != 4) return std::nullopt;
  if (IsEmptyValue(Decoding::IntegerDBase7, bytes)) return FieldValue::Empty();
  // 80 00 00 01 gives 0x80000001, flipped to 1. 7F FF FF FF gives 0x7FFFFFFF, flipped to
  // 0xFFFFFFFF, which is -1.
  return FieldValue::OfInteger(static_cast<std::int32_t>(LoadBE32(bytes) ^ kSignBit32));
}

std::optional<FieldValue> ParseDoubleLE(std::string_view bytes) {
  if (bytes.size() != 8) return std::nullopt;
  return FieldValue::OfReal(std::bit_cast<double>(LoadLE64(bytes)));
}

std::optional<FieldValue> ParseDoubleDBase7(std::string_view bytes) {
  if (bytes.size() != 8) return std::nullopt;
  if (IsEmptyValue(Decoding::DoubleDBase7, bytes)) return FieldValue::Empty();
  return FieldValue::OfReal(DecodeSortableDouble(LoadBE64(bytes)));
}

std::optional<FieldValue> ParseCurrency(std::string_view bytes) {
  if (bytes.size() != 8) return std::nullopt;
  const auto units = static_cast<std::int64_t>(LoadLE64(bytes));
  // Ten-thousandths: a stored 12345 gives 1.2345.
  return FieldValue::OfReal(static_cast<double>(units) / kCurrencyScale);
}

std::optional<FieldValue> ParseDate(std::string_view bytes) {
  if (IsEmptyValue(Decoding::Date, bytes)) return FieldValue::Empty();
  const std::string_view text = Trim(bytes);
  // Only the digit count is checked, not the calendar, so "20231399" is kept as text.
  if (text.size() != 8) return std::nullopt;
  for (char c : text)
    if (!IsDigit(c)) return std::nullopt;
  return FieldValue::OfText(std::string(text));
}

std::optional<FieldValue> ParseLogical(std::string_view bytes) {
  if (IsEmptyValue(Decoding::Logical, bytes)) return FieldValue::Empty();
  // Any non-blank text is kept as it stands, not matched against the logical letters.
  return FieldValue::OfText(std::string(Trim(bytes)));
}

std::optional<FieldValue> ParseDateTimeFox(std::string_view bytes) {
  if (bytes.size() != 8) return std::nullopt;
  if (IsEmptyValue(Decoding::DateTimeFox, bytes)) return FieldValue::Empty();
  const auto day = static_cast<std::int32_t>(LoadLE32(bytes.substr(0, 4)));
  const auto ms = static_cast<std::int32_t>(LoadLE32(bytes.substr(4, 4)));
  // FormatTimestamp rejects days outside years 1 to 9999 and milliseconds outside one day,
  // including negatives from the int32 casts.
  return FormatTimestamp(day, ms);
}

std::optional<FieldValue> ParseTimestampDBase7(std::string_view bytes) {
  if (bytes.size() != 8) return std::nullopt;
  if (IsEmptyValue(Decoding::TimestampDBase7, bytes)) return FieldValue::Empty();
  const double ms = DecodeSortableDouble(LoadBE64(bytes));
  // The bound keeps llround within int64. Any value past the last allowed day is then rejected by
  // FormatTimestamp.
  if (!std::isfinite(ms) || ms < 0 || ms > 1e15) return std::nullopt;
  const auto whole = static_cast<std::int64_t>(std::llround(ms));
  // 2440588*86400000 + 3600000 ms splits into day 2440588 and 3600000 ms, giving "1970-01-01
  // 01:00:00".
  return FormatTimestamp(whole / kMillisecondsPerDay, whole % kMillisecondsPerDay);
}

// Only Numeric uses `decimals`. Width is not checked here for text-coded fields.
std::optional<FieldValue> ParseField(Decoding decoding, std::string_view bytes, int decimals) {
  switch (decoding) {
    case Decoding::Character: return ParseCharacter(bytes);
    case Decoding::Numeric: return ParseNumeric(bytes, decimals);
    case Decoding::IntegerLE: return ParseIntegerLE(bytes);
    case Decoding::IntegerDBase7: return ParseIntegerDBase7(bytes);
    case Decoding::DoubleLE: return ParseDoubleLE(bytes);
    case Decoding::DoubleDBase7: return ParseDoubleDBase7(bytes);
    case Decoding::Currency: return ParseCurrency(bytes);
    case Decoding::Date: return ParseDate(bytes);
    case Decoding::Logical: return ParseLogical(bytes);
    case Decoding::DateTimeFox: return ParseDateTimeFox(bytes);
    case Decoding::TimestampDBase7: return ParseTimestampDBase7(bytes);
    case Decoding::Memo:
    case Decoding::Hidden: return FieldValue::OfUnread();
  }
  return std::nullopt;
}

// Date is listed at 8 for its eight digits. Character, Numeric, Logical, Memo and Hidden take any
// width.
int RequiredWidth(Decoding decoding) {
  switch (decoding) {
    case Decoding::IntegerLE:
    case Decoding::IntegerDBase7: return 4;
    case Decoding::DoubleLE:
    case Decoding::DoubleDBase7:
    case Decoding::Currency:
    case Decoding::DateTimeFox:
    case Decoding::TimestampDBase7:
    case Decoding::Date: return 8;
    default: return 0;
  }
}

}  // namespace pontexa::tables::dbf
