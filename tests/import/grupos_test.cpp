// The groups, members and activities sections: what SOLUC uses, in the record
// order of the export's tables.

#include <gtest/gtest.h>

#include "carpeta_mirvane.h"
#include "text/cp1252.h"

namespace pontexa::test_support {
namespace {

Leccion Usa(std::string grupo, std::string prof, std::string asig, std::string dia = "1") {
  return {std::move(grupo), std::move(prof), std::move(asig), std::move(dia), "1", "1", ""};
}

// Even when the code tables hold rows, no SOLUC lesson uses them, so each section still appears
// but is empty, in the fixed order days, groups, members, activities, inputs.
TEST(ImportGrupos, EmptySolucGivesEmptySections) {
  CarpetaMirvane mirvane;
  mirvane.DiasHoras({});
  mirvane.Grupos({{"1A", "g1"}});
  mirvane.Profesores({{"PG", "p1"}});
  mirvane.Asignaturas({{"MAT", "Matematicas", "s1"}});
  EXPECT_EQ(mirvane.Importa(), "time-table{id=tt1,name=Mirvane}[days,groups,members,activities,inputs]");
}

// A table row is listed when at least one lesson uses its code, and the listing follows the
// table's order, not the lessons' order.
TEST(ImportGrupos, UsedRowsInTableOrderOncePerRowWithExactCase) {
  CarpetaMirvane mirvane;
  // Codes are matched exactly: "1a" is not taken for "1A", and " 2B" with its space does not match
  // "2B". Both "1A" rows (g1 and g1bis) are used.
  mirvane.Grupos({{"2B", "g2"}, {"1a", "g-lower"}, {"1A", "g1"}, {"3C", "g3"}, {"1A", "g1bis"}, {"", "g-empty"}});
  mirvane.Profesores({{"PG", "p1"}, {"LM", ""}, {"XX", "p9"}});
  mirvane.Soluc({
      Usa("1A", "LM", "MAT"),
      Usa("1A", "LM", "MAT"),
      Usa("3C", "PG", "MAT", "0"),  // unplaced rows count too
      Usa("9Z", "QQ", "MAT", "0"),  // codes no table row has add nothing
      Usa(" 2B", "pg", "MAT", "0"),
  });
  mirvane.Asignaturas({{"MAT", "M", "s"}});
  // The trace gives g1 and g3 in table order, then g1bis from the second "1A" row. The two
  // identical 1A lessons still yield one entry per table row.
  EXPECT_EQ(mirvane.Seccion("groups"), "groups[group{id=g1},group{id=g3},group{id=g1bis}]");
  // PG comes before LM in the table, so p1 is listed first. LM's empty id still gives a member,
  // and "pg" adds nothing of its own.
  EXPECT_EQ(mirvane.Seccion("members"), "members[member{id=p1},member{id=}]");
}

// Activities are numbered a1, a2 and so on over the used subject rows only. The unused "mat" row
// takes no number, so the numbers have no gaps.
TEST(ImportActividades, NumberedWithoutGapsInTableOrder) {
  CarpetaMirvane mirvane;
  mirvane.Asignaturas({
      {"LEN", text::Utf8ToAnsi("Lengua castellana"), "1001"},
      {"MAT", "Matematicas", "1002"},
      {"EF", text::Utf8ToAnsi("Educación Física"), ""},
      {"mat", "Minusculas", "1009"},
      {"MAT", "Matematicas bis", "1003"},
  });
  // EF is used twice and LEN only by an unplaced row. Each used row still gives exactly one
  // activity.
  mirvane.Soluc({Usa("", "", "EF"), Usa("", "", "LEN", "0"), Usa("", "", "MAT"), Usa("", "", "EF")});
  // Names stored in the table as CP1252 come back as UTF-8. An empty subject code stays empty.
  EXPECT_EQ(mirvane.Seccion("activities"),
            "activities[activity{id=a1,name=Lengua castellana,subject=1001},"
            "activity{id=a2,name=Matematicas,subject=1002},"
            "activity{id=a3,name=Educación Física,subject=},"
            "activity{id=a4,name=Matematicas bis,subject=1003}]");
}

TEST(ImportGrupos, SectionsComeInTheirOrderUnderTheTimeTable) {
  CarpetaMirvane mirvane;
  mirvane.DiasHoras({{"1", "Lunes", "1", "8:00", "8:55"}});
  mirvane.Grupos({{"1A", "g1"}});
  mirvane.Profesores({{"PG", "p1"}});
  mirvane.Aulas({{"A1", "r1"}});
  mirvane.Asignaturas({{"MAT", "M", "s1"}});
  // One placed lesson at day 1, hour 1, in room A1.
  mirvane.Soluc({{"1A", "PG", "MAT", "1", "1", "1", "A1"}});
  // Hour 1 gives interval i1. The end "8:55" is padded to "08:55" while the begin "8:00" is kept
  // as is. The input refers to its day, interval and activity and nests its group, member and
  // location.
  EXPECT_EQ(mirvane.Importa(),
            "time-table{id=tt1,name=Mirvane}[days[day{id=1,name=Lunes}[interval{id=i1,begin=8:00,end=08:55}]],"
            "groups[group{id=g1}],members[member{id=p1}],activities[activity{id=a1,name=M,subject=s1}],"
            "inputs[input{id=input1,day=1,interval=i1,activity=a1}[groups[group{id=g1}],members[member{id=p1}],"
            "locations[location{id=r1}]]]]");
}

}  // namespace
}  // namespace pontexa::test_support
