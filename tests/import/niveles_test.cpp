// SOLUC as Mirvane may write it: other layouts, field names in lower case,
// deleted records. Each gives the same section as the plain table.

#include <gtest/gtest.h>

#include <functional>

#include "carpeta_mirvane.h"
#include "tables/dbf_fixture.h"

namespace pontexa::test_support {
namespace {

// Three lessons are shared by every test here: a placed one, an unplaced one at day 0, and a half
// session at day 3 and hour 2 with sessions "0.5".
const std::vector<Leccion> kLecciones = {
    {"1A", "PG", "MAT", "1", "1", "1", "A1"},
    {"1A", "LM", "LEN", "0", "0", "1", ""},
    {"2B", "LM", "LEN", "3", "2", "0.5", "A1"},
};

void Tablas(CarpetaMirvane& mirvane) {
  mirvane.Grupos({{"1A", "g1"}, {"2B", "g2"}});
  mirvane.Profesores({{"PG", "p1"}, {"LM", "p2"}});
  mirvane.Aulas({{"A1", "r1"}});
  mirvane.Asignaturas({{"MAT", "Matematicas", "s1"}, {"LEN", "Lengua", "s2"}});
}

// The import of the plain SOLUC table: every other layout or level must give exactly this text.
std::string Referencia() {
  CarpetaMirvane mirvane;
  Tablas(mirvane);
  mirvane.Soluc(kLecciones);
  return mirvane.Importa();
}

TEST(ImportNiveles, CharacterFieldsAndLowerCaseNamesReadLikeNumericOnes) {
  const std::string referencia = Referencia();
  // At half sessions hour 2 becomes interval i3 (2·2−1). Finding it proves the reference holds the
  // converted interval.
  EXPECT_NE(referencia.find("interval=i3"), std::string::npos);
  for (const tables::TableLayout* layout : {&kSolucTexto, &kSolucMinusculas}) {
    CarpetaMirvane mirvane;
    Tablas(mirvane);
    std::vector<Leccion> lecciones = kLecciones;
    // Only the character layout stores the sessions as text. There the decimal comma "0,5" stands
    // where the numeric layouts have 0.5.
    if (layout == &kSolucTexto) lecciones[2].sesiones = "0,5";  // the user's separator in a text
    mirvane.Soluc(lecciones, *layout);
    // The layout's first field name labels a failing case.
    EXPECT_EQ(mirvane.Importa(), referencia) << layout->fields[0].name;
  }
}

TEST(ImportNiveles, DeletedRecordsAreNotThere) {
  CarpetaMirvane mirvane;
  Tablas(mirvane);
  std::vector<Leccion> lecciones = kLecciones;
  // A deleted placed row with a code nothing else uses: no input, no group.
  lecciones.insert(lecciones.begin(), Leccion{"9X", "PG", "NADA", "2", "1", "1", "A1"});
  // The 9X group is given a table row. If the deleted record were read, g9 would appear in groups
  // and the result would differ from the reference.
  mirvane.Grupos({{"9X", "g9"}, {"1A", "g1"}, {"2B", "g2"}});
  std::string bytes = BytesSoluc(lecciones);
  MarcarBorrado(bytes, 0);
  mirvane.SolucBytes(bytes);
  EXPECT_EQ(mirvane.Importa(), Referencia());
}

// The same lessons in the levels Mirvane may write, each with its own numeric
// types and a deleted record in the middle.
TEST(ImportNiveles, DBase3DBase7AndVisualFoxProGiveTheSameSection) {
  // The cell text for day, hour and sessions, encoded as one dBase level stores those types.
  struct Numeros {
    std::string dia, hora, sesiones;
  };
  // One level: its flavour, its three numeric field definitions and the function that encodes
  // their cells.
  struct Nivel {
    const char* nombre;
    DbfFlavour sabor;
    std::vector<DbfFixtureField> numericos;
    std::function<Numeros(int, double, double)> celdas;
  };
  const std::vector<Nivel> niveles = {
      {"dBase III", DbfFlavour::DBase3, {{"DIA", 'N', 1}, {"HORA", 'N', 2}, {"SESIONES", 'N', 5, 2}},
       [](int d, double h, double s) {
         // dBase III 'N' fields hold decimal text. The sessions are written with two decimals, and
         // only 0.5 and 1 occur.
         return Numeros{std::to_string(d), std::to_string(static_cast<int>(h)), s == 0.5 ? "0.50" : "1.00"};
       }},
      {"dBase 7", DbfFlavour::DBase7, {{"DIA", 'I', 4}, {"HORA", 'O', 8}, {"SESIONES", 'O', 8}},
       [](int d, double h, double s) { return Numeros{DBase7Int32(d), DBase7Double(h), DBase7Double(s)}; }},
      {"Visual FoxPro", DbfFlavour::VisualFoxPro, {{"DIA", 'I', 4}, {"HORA", 'B', 8, 2}, {"SESIONES", 'N', 5, 2}},
       [](int d, double h, double s) { return Numeros{Int32LE(d), DoubleLE(h), s == 0.5 ? "0.50" : "1.00"}; }},
  };
  const std::string referencia = Referencia();
  for (const Nivel& nivel : niveles) {
    DbfFixture soluc;
    soluc.flavour = nivel.sabor;
    soluc.fields = {{"CODGRUPO", 'C', 10}, {"PROF", 'C', 10}, {"ASIG", 'C', 10}};
    soluc.fields.insert(soluc.fields.end(), nivel.numericos.begin(), nivel.numericos.end());
    soluc.fields.push_back({"AULA", 'C', 10});
    // Builds a row in field order CODGRUPO, PROF, ASIG, DIA, HORA, SESIONES, AULA.
    const auto fila = [&](const Leccion& l, int d, double h, double s) {
      const Numeros n = nivel.celdas(d, h, s);
      return std::vector<std::string>{l.grupo, l.prof, l.asig, n.dia, n.hora, n.sesiones, l.aula};
    };
    // The second row is the 9X lesson at day 2. It sits between kLecciones[0] and kLecciones[1] so
    // the deletion is tested mid-table.
    soluc.rows = {fila(kLecciones[0], 1, 1, 1), fila({"9X", "PG", "NADA", "", "", "", "A1"}, 2, 1, 1),
                  fila(kLecciones[1], 0, 0, 1), fila(kLecciones[2], 3, 2, 0.5)};
    // Only the second record is flagged. The flags cover the first two rows, and the others are
    // read as live.
    soluc.deleted = {false, true};
    CarpetaMirvane mirvane;
    Tablas(mirvane);
    // The fixture is written straight into the folder as SOLUC.DBF, bypassing Soluc, so each
    // level's own header and types are read.
    soluc.WriteTo(mirvane.Carpeta() / "SOLUC.DBF");
    EXPECT_EQ(mirvane.Importa(), referencia) << nivel.nombre;
  }
}

}  // namespace
}  // namespace pontexa::test_support
