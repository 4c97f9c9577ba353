#pragma once

// The tables Pontexa creates in Mirvane's exchange folder, field by field, in
// file order.

#include <span>

#include "tables/table_layout.h"

namespace pontexa::intercambio {

extern const tables::TableLayout kAsignomt;    // subjects
extern const tables::TableLayout kProft;       // teachers
extern const tables::TableLayout kAulat;       // rooms
extern const tables::TableLayout kGrupost;     // groups
extern const tables::TableLayout kAsigt;       // assignments
extern const tables::TableLayout kDiashorast;  // days and hours

// The six, in the order the export writes them.
std::span<const tables::TableLayout* const> TablasExportadas();

}  // namespace pontexa::intercambio
