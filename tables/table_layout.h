#pragma once

// A table's fields, in file order, as the dBase writer lays them out.

#include <span>
#include <string_view>

namespace pontexa::tables {

enum class FieldType {
  String,   // C(size)
  Integer,  // N(11,0)
  Float,    // N(20,6)
};

struct FieldDef {
  std::string_view name;
  FieldType type;
  int size;  // characters for String; 0 for Integer and Float
};

struct TableLayout {
  std::string_view name;  // upper case, without extension: "ASIGNOMT"
  std::span<const FieldDef> fields;
};

}  // namespace pontexa::tables
