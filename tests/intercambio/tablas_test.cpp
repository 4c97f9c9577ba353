/*
 * Checks that the exported layouts are six, in the order ASIGNOMT, PROFT, AULAT, GRUPOST, ASIGT,
 * DIASHORAST. It also spot-checks the names, types and sizes of fields the export relies on.
 */
#include "intercambio/tablas.h"

#include <gtest/gtest.h>

#include <string>

namespace pontexa::intercambio {
namespace {

using tables::FieldType;
using tables::TableLayout;

TEST(Layouts, AreTheSixTablesInExportOrder) {
  std::string names;
  for (const TableLayout* layout : TablasExportadas()) names += std::string(layout->name) + " ";
  EXPECT_EQ(names, "ASIGNOMT PROFT AULAT GRUPOST ASIGT DIASHORAST ");
  EXPECT_EQ(kAsigt.fields.size(), 10u);
  EXPECT_EQ(kAsigt.fields[8].name, "HORAS");
  EXPECT_EQ(kAsigt.fields[8].type, FieldType::Float);
  EXPECT_EQ(kAsignomt.fields[4].name, "HORAS");
  EXPECT_EQ(kAsignomt.fields[4].size, 8);
  EXPECT_EQ(kProft.fields[3].type, FieldType::Integer);
  EXPECT_EQ(kDiashorast.fields.back().name, "MINUTOS");
}

}  // namespace
}  // namespace pontexa::intercambio
