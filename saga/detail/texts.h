#pragma once

// Texts as the file holds them and as the system sees them. The tree keeps
// every value exactly as it stood in the file (references unexpanded, line
// ends untouched), so that the save writes it back byte for byte; reading
// expands it here, and writing escapes here.

#include <optional>
#include <string>
#include <string_view>

#include "saga/document.h"

namespace pontexa::saga::detail {

// True for a text made only of XML white space (or empty).
bool IsBlank(const char* text);

// Appends the characters a stored value stands for, as UTF-8: line ends
// become '\n' (in an attribute every white-space character becomes a blank),
// the five predefined entities and character references are expanded. An
// unknown entity stays as written.
void AppendExpanded(std::string& out, const char* stored, bool attribute);

// Where a Windows-1252 value holds a character XML cannot hold in any form,
// not even as a reference (a control character other than tab, line feed and
// carriage return), or nothing.
std::optional<std::size_t> FirstUnwritable(std::string_view ansi);

// "El valor ... del atributo 'name' de 'element' en 'file' ...": the message
// for a value that has such a character at `at`.
std::string UnwritableValueMessage(std::string_view ansi, std::size_t at, std::string_view attribute,
                                   std::string_view element, const std::string& quotedFile);

// The stored form of a Windows-1252 attribute value for a file in `encoding`:
// UTF-8 with markup characters, line ends and tabs escaped, and every
// character the encoding cannot hold as a character reference. The value
// holds nothing FirstUnwritable finds.
std::string StoredAttributeValue(std::string_view ansi, Encoding encoding);

}  // namespace pontexa::saga::detail
