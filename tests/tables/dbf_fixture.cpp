/*
 * Lays out a dBase file in memory: a fixed header, one descriptor per field, an optional
 * terminator, the Visual FoxPro backlink and an extra tail, then the records and an optional end
 * mark. Bytes sizes the header from the flavour and fills header words from the fixture unless an
 * override is set. Each cell passes through Cell, which picks NUL or blank padding by IsBinary.
 * The encoders give the exact bytes a binary cell must hold.
 */
#include "dbf_fixture.h"

#include <bit>
#include <cstring>

#include "support/temp_folder.h"

namespace pontexa::test_support {
namespace {

void PutLE(std::string& out, std::size_t at, std::uint64_t value, int bytes) {
  // Writes the low `bytes` bytes of value, least significant first; `at + bytes` must lie inside
  // out.
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

std::string BE(std::uint64_t value, int bytes) {
  std::string out(static_cast<std::size_t>(bytes), '\0');
  // Most significant byte first: BE(0x0102, 2) gives 0x01 then 0x02.
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<char>(value >> (8 * (bytes - 1 - i)) & 0xFF);
  return out;
}

std::uint8_t DefaultVersion(DbfFlavour flavour) {
  switch (flavour) {
    case DbfFlavour::DBase3: return 0x03;
    case DbfFlavour::DBase4: return 0x8B;
    case DbfFlavour::DBase7: return 0x04;
    case DbfFlavour::FoxPro2: return 0xF5;
    case DbfFlavour::VisualFoxPro: return 0x30;
  }
  return 0x03;
}

bool IsBinary(char type, DbfFlavour flavour) {
  switch (type) {
    case 'I': case '+': case 'O': case 'Y': case 'T': case '@': case '0': return true;
    // These letters are binary only in Visual FoxPro; in other flavours their cells are laid out
    // as blank-padded text.
    case 'B': case 'M': case 'G': case 'Q': case 'W': return flavour == DbfFlavour::VisualFoxPro;
    default: return false;
  }
}

std::string Cell(const DbfFixtureField& field, const std::string& value, DbfFlavour flavour) {
  const auto length = static_cast<std::size_t>(field.length);
  std::string cut = value.substr(0, length);
  if (IsBinary(field.type, flavour)) {
    cut.resize(length, '\0');
    return cut;
  }
  // Numeric and float cells are right-aligned: "3" in a length-2 field becomes " 3". Everything
  // else is left-aligned with blanks.
  if (field.type == 'N' || field.type == 'F') return std::string(length - cut.size(), ' ') + cut;
  cut.resize(length, ' ');
  return cut;
}

}  // namespace

std::string DbfFixture::Bytes() const {
  const bool dBase7 = flavour == DbfFlavour::DBase7;
  const bool visualFox = flavour == DbfFlavour::VisualFoxPro;
  // In dBase 7, descriptors start at byte 68 and take 48 bytes each; in the other flavours they
  // start at 32 and take 32. Two dBase III fields give 32 + 64 + 1 = 97 header bytes.
  const std::size_t first = dBase7 ? 68 : 32;
  const std::size_t descriptorSize = dBase7 ? 48 : 32;
  const std::string foxBacklink = visualFox ? (backlink + std::string(263, '\0')).substr(0, 263) : std::string();
  std::size_t length = first + descriptorSize * fields.size() + (terminator ? 1 : 0);
  std::size_t record = 1;
  // One flag byte plus each field's length: 1 + 10 + 2 = 13 for CODGRUPO and DIA.
  for (const auto& field : fields) record += static_cast<std::size_t>(field.length);

  std::string out(length, '\0');
  out[0] = static_cast<char>(version.value_or(DefaultVersion(flavour)));
  out[1] = 124;  // 2024-05-01
  out[2] = 5;
  out[3] = 1;
  PutLE(out, 4, recordCount.value_or(static_cast<std::uint32_t>(rows.size())), 4);
  PutLE(out, 8,
        headerLength.value_or(static_cast<std::uint16_t>(length + foxBacklink.size() + headerTail.size())), 2);
  PutLE(out, 10, recordLength.value_or(static_cast<std::uint16_t>(record)), 2);
  out[29] = static_cast<char>(languageDriver);
  if (dBase7) std::memcpy(&out[32], "DBWINWE0", 8);

  std::size_t at = first;
  std::size_t offset = 1;
  for (const auto& field : fields) {
    const std::size_t nameSize = dBase7 ? 31 : 10;
    std::memcpy(&out[at], field.name.data(), std::min(field.name.size(), nameSize));
    if (dBase7) {
      out[at + 32] = field.type;
      out[at + 33] = static_cast<char>(field.length);
      out[at + 34] = static_cast<char>(field.decimals);
    } else {
      out[at + 11] = field.type;
      // FoxPro flavours store each field's offset in the record, counting from 1 after the flag
      // byte.
      if (flavour == DbfFlavour::FoxPro2 || visualFox) PutLE(out, at + 12, offset, 4);
      out[at + 16] = static_cast<char>(field.length);
      out[at + 17] = static_cast<char>(field.decimals);
      if (visualFox) out[at + 18] = static_cast<char>(field.foxFlags ? field.foxFlags : (field.type == '0' ? 0x05 : 0));
    }
    offset += static_cast<std::size_t>(field.length);
    at += descriptorSize;
  }
  if (terminator) out[at] = 0x0D;
  out += foxBacklink;
  out += headerTail;

  for (std::size_t r = 0; r < rows.size(); ++r) {
    out += r < deleted.size() && deleted[r] ? '*' : ' ';
    for (std::size_t f = 0; f < fields.size(); ++f)
      out += Cell(fields[f], f < rows[r].size() ? rows[r][f] : std::string(), flavour);
  }
  if (endMark) out += '\x1A';
  return out;
}

void DbfFixture::WriteTo(const std::filesystem::path& path) const { WriteBytes(path, Bytes()); }

std::string Int32LE(std::int32_t value) {
  std::string out(4, '\0');
  PutLE(out, 0, static_cast<std::uint32_t>(value), 4);
  return out;
}

std::string DBase7Int32(std::int32_t value) {
  // Big-endian with the sign bit flipped: -1 becomes 0x7FFFFFFF and 0 becomes 0x80000000, so the
  // bytes sort like the numbers.
  return BE(static_cast<std::uint32_t>(value) ^ 0x80000000u, 4);
}

std::string DoubleLE(double value) {
  std::string out(8, '\0');
  PutLE(out, 0, std::bit_cast<std::uint64_t>(value), 8);
  return out;
}

std::string DBase7Double(double value) {
  std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  // Negative values have every bit inverted and the others get only the sign bit set, so the
  // big-endian bytes sort like the values.
  bits = (bits & 0x8000000000000000ull) ? ~bits : bits ^ 0x8000000000000000ull;
  return BE(bits, 8);
}

std::string CurrencyLE(std::int64_t tenThousandths) {
  std::string out(8, '\0');
  PutLE(out, 0, static_cast<std::uint64_t>(tenThousandths), 8);
  return out;
}

std::string FoxDateTime(std::int32_t julianDay, std::int32_t milliseconds) {
  return Int32LE(julianDay) + Int32LE(milliseconds);
}

std::string DBase7Timestamp(double millisecondsSinceJulianEpoch) {
  return DBase7Double(millisecondsSinceJulianEpoch);
}

}  // namespace pontexa::test_support
