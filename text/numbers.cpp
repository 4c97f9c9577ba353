/*
 * Reads and writes numbers with a decimal separator chosen by the caller, and derives that
 * separator from the locale. RegionalSettings asks the platform first; otherwise it matches a
 * locale name from the environment against a prefix table. The separator it yields is then passed
 * to FormatGeneral and ParseFloat. FormatGeneral lets std::to_chars do the rounding and only
 * rearranges the digits. ParseFloat checks the text by hand, rewrites it in from_chars syntax,
 * then converts it. ParseInt32, RoundHalfEven and FormatInteger do not depend on the separator.
 */
#include "text/numbers.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "platform/process.h"

namespace pontexa::text {
namespace {

// Significant digits kept by FormatGeneral. to_chars is asked for one less, because scientific
// precision counts only the digits after the point.
constexpr int kGeneralPrecision = 15;
constexpr char kBlank = ' ';

// Language (and language_TERRITORY) codes whose number format uses a decimal
// comma. A territory entry overrides its language.
struct LocaleSeparator {
  std::string_view prefix;
  char separator;
};
// Searched in order and the first match wins. That is why the Spanish territory entries must stay
// ahead of plain "es" for es_MX to give '.'.
constexpr std::array<LocaleSeparator, 40> kSeparators = {{
    {"es_MX", '.'}, {"es_US", '.'}, {"es_PR", '.'}, {"es_DO", '.'}, {"es_GT", '.'},
    {"es_HN", '.'}, {"es_NI", '.'}, {"es_PA", '.'}, {"es_SV", '.'}, {"es_PE", ','},
    {"es", ','},    {"ca", ','},    {"gl", ','},    {"eu", ','},    {"ast", ','},
    {"pt", ','},    {"fr", ','},    {"de", ','},    {"it", ','},    {"nl", ','},
    {"da", ','},    {"sv", ','},    {"nb", ','},    {"nn", ','},    {"fi", ','},
    {"pl", ','},    {"cs", ','},    {"sk", ','},    {"sl", ','},    {"hr", ','},
    {"hu", ','},    {"ro", ','},    {"ru", ','},    {"uk", ','},    {"tr", ','},
    {"el", ','},    {"bg", ','},    {"lt", ','},    {"lv", ','},    {"et", ','},
}};

// True when prefix is the whole name or is followed by '_', '.', '@' or '-'. "es" therefore
// matches "es_ES.UTF-8" and "es@euro", but not "est".
bool StartsWithLocale(std::string_view name, std::string_view prefix) {
  if (name.substr(0, prefix.size()) != prefix) return false;
  // "es" must not match "est"; the prefix ends at a separator or the end.
  return name.size() == prefix.size() || name[prefix.size()] == '_' || name[prefix.size()] == '.' ||
         name[prefix.size()] == '@' || name[prefix.size()] == '-';
}

}  // namespace

RegionalSettings RegionalSettings::FromLocaleName(std::string_view name) {
  for (const LocaleSeparator& entry : kSeparators) {
    if (StartsWithLocale(name, entry.prefix)) return RegionalSettings{entry.separator};
  }
  return RegionalSettings{'.'};
}

RegionalSettings RegionalSettings::FromEnvironment() {
  // A separator from the platform wins over every environment variable.
  if (const std::optional<char> native = platform::NativeDecimalSeparator()) return RegionalSettings{*native};
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const std::optional<std::string> value = platform::GetEnv(variable);
    // The first non-empty variable decides even when its locale is unknown. For example, LC_ALL=C
    // gives '.' without LANG being read.
    if (value && !value->empty()) return FromLocaleName(*value);
  }
  return RegionalSettings{'.'};
}

std::string FormatGeneral(double value, char decimalSeparator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  // Negative zero compares equal to 0, so it also prints as "0" with no sign.
  if (value == 0) return "0";

  // 15 significant digits, correctly rounded: "d.dddddddddddddde±XX".
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific,
                                    kGeneralPrecision - 1);
  std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));

  std::string out;
  if (scientific.front() == '-') {
    out += '-';
    scientific.remove_prefix(1);
  }
  const std::size_t e = scientific.find('e');
  std::string digits;
  for (const char c : scientific.substr(0, e)) {
    if (c != '.') digits += c;
  }
  int exponent10 = 0;
  std::string_view exponentText = scientific.substr(e + 1);
  if (!exponentText.empty() && exponentText.front() == '+') exponentText.remove_prefix(1);
  // from_chars for integers does not accept a leading '+', hence it is stripped above. For "e-05"
  // the exponent parses as -5.
  std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent10);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  // The value is 0.DIGITS x 10^point.
  const int point = exponent10 + 1;
  // The value 0.00005 gives digits "5", exponent10 -5 and point -4, so it prints "5E-5". The value
  // 1e15 gives point 16 and prints "1E15". The value 0.0001 gives point -3 and stays out of this
  // branch.
  if (point > kGeneralPrecision || point < -3) {
    out += digits.front();
    if (digits.size() > 1) {
      out += decimalSeparator;
      out.append(digits, 1);
    }
    out += 'E';
    out += FormatInteger(exponent10);
    return out;
  }
  // There are -point zeros between the separator and the digits. For example, 0.0001 has point -3
  // and, with ',', prints "0,0001".
  if (point <= 0) {
    out += '0';
    out += decimalSeparator;
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
    return out;
  }
  const auto whole = static_cast<std::size_t>(point);
  // The value 123000 gives digits "123" and point 6, so three zeros are padded to print "123000".
  // The value 2.5 gives digits "25" and point 1, so it prints "2" + separator + "5".
  if (digits.size() <= whole) {
    out += digits;
    out.append(whole - digits.size(), '0');
  } else {
    out.append(digits, 0, whole);
    out += decimalSeparator;
    out.append(digits, whole);
  }
  return out;
}

std::optional<double> ParseFloat(std::string_view text, char decimalSeparator) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == kBlank) ++i;
  std::string normal;  // the number in from_chars' own syntax
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') normal += '-';
    ++i;
  }
  bool anyDigit = false;
  while (i < n && text[i] >= '0' && text[i] <= '9') {
    normal += text[i++];
    anyDigit = true;
  }
  // Only the given separator is accepted. With ',', the text "2.5" stops at the '.', and the end
  // check then returns nothing.
  if (i < n && text[i] == decimalSeparator) {
    normal += '.';
    ++i;
    while (i < n && text[i] >= '0' && text[i] <= '9') {
      normal += text[i++];
      anyDigit = true;
    }
  }
  // A lone sign or separator ("-", ",", " ") is rejected here, before any exponent is read.
  if (!anyDigit) return std::nullopt;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    normal += 'e';
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) normal += text[i++];
    bool exponentDigit = false;
    while (i < n && text[i] >= '0' && text[i] <= '9') {
      normal += text[i++];
      exponentDigit = true;
    }
    // An exponent marker with no digits after it, as in "1e" or "1E+", is rejected.
    if (!exponentDigit) return std::nullopt;
  }
  while (i < n && text[i] == kBlank) ++i;
  // Anything still left after the trailing blanks fails the whole parse, e.g. "1,5 kg".
  if (i != n) return std::nullopt;

  double value = 0;
  const char* begin = normal.data();
  if (*begin == '-') ++begin;  // from_chars takes the sign only as '-', handled below
  const auto result = std::from_chars(begin, normal.data() + normal.size(), value, std::chars_format::general);
  // from_chars reports a magnitude it cannot represent (e.g. "1e999") as an error code, so the
  // result is empty.
  if (result.ec != std::errc() || result.ptr != normal.data() + normal.size()) return std::nullopt;
  return normal.front() == '-' ? -value : value;
}

// Unlike ParseFloat, trailing blanks are not allowed, and a text that is only a sign is rejected.
std::optional<std::int32_t> ParseInt32(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == kBlank) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
    // 2147483648 is the magnitude of the most negative int32. Stopping as soon as it is passed
    // keeps a long run of digits from overflowing int64. "-2147483648" passes here and at the
    // final check, while "2147483648" fails the final check.
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > 2147483647LL || value < -2147483648LL) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

double RoundHalfEven(double value) {
  const double floor = std::floor(value);
  const double diff = value - floor;
  if (diff > 0.5) return floor + 1;
  if (diff < 0.5) return floor;
  // The value -2.5 has floor -3 and diff 0.5. fmod(-3, 2) is -1, which is not 0, so the result is
  // -2, the even neighbour. Testing against 0 rather than 1 is what makes negative floors work.
  return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

std::string FormatInteger(std::int64_t value) {
  // 24 bytes hold the longest int64 text, "-9223372036854775808", which is 20 characters.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace pontexa::text
