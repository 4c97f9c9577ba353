#pragma once

// The one text format of the small records Pontexa keeps beside the data it
// moves: the switch's journal (PONTEXA.DIARIO) and the index of a kept copy
// (indice.txt). One record a line, its fields separated by tabs, so that a
// technician reads it as it stands and a script splits it; a tab, a line
// break or a backslash inside a value is written \t, \n, \r or \\. Numbers
// are plain decimal digits, hashes lowercase hexadecimal, and "-" stands for
// a field with nothing to say. Reading trusts nothing: every parser here
// says "no" rather than guess.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pontexa::tables::records {

// A field with nothing to say (a table that did not exist has no size).
inline constexpr std::string_view kNothing = "-";

// One line of a record file and its number, counted from 1.
struct Line {
  std::size_t number = 0;
  std::string_view text;
};

// The lines of `text` that hold something, without their line break (a
// "\r" before it included: a file copied through Windows). A last line
// without its break is given too; `complete` says whether there was one.
std::vector<Line> Lines(std::string_view text, bool* complete = nullptr);

// The fields of one line, split at every tab.
std::vector<std::string_view> Fields(std::string_view line);

// Appends the record `fields` to `out`: each escaped, tab-separated, and a
// line break after the last.
void AppendRecord(std::string& out, std::initializer_list<std::string_view> fields);

// The value an escaped field stands for; nothing for a backslash that
// starts no known escape.
std::optional<std::string> Unescaped(std::string_view field);

// `n` in decimal digits (never through a locale).
std::string Number(std::uint64_t n);
// Decimal digits only, no sign, no blank, no overflow; nothing otherwise.
std::optional<std::uint64_t> ParseNumber(std::string_view text);

// Exactly `digits` lowercase hexadecimal digits.
bool IsLowerHex(std::string_view text, std::size_t digits);

// The name of a table in the exchange folder, without ".DBF": 1 to 11 of
// A-Z, 0-9 and "_", as dBase names its tables.
bool IsTableName(std::string_view name);

// A field as a message may show it: printable ASCII, and not much of it,
// between single quotes.
std::string Shown(std::string_view field);

}  // namespace pontexa::tables::records
