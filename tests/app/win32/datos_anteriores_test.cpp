// The window "Datos anteriores" of the Win32 dialog, driven as a school
// administrator drives it, under Wine on a real X server: an export through
// the dialog (its final message naming the way back), the window opened from
// the dialog's button (by hand and docked under Mirvane) or alone from its
// Start-menu entry, the export undone through it (asked first, ended
// clearly) with the six tables byte for byte as before; and, where Mirvane
// saved a table after the export, the refusal that names it, cancelled, then
// "Deshacer de todos modos". Leaves a picture of each step beside the test
// program (datos-anteriores-*.png).

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "programa_en_prueba.h"
#include "support/temp_folder.h"
#include "ventanas.h"

namespace fs = std::filesystem;
using namespace pontexa::prueba;
using pontexa::test_support::TempFolder;

namespace {

// The controls of the window, by their ids.
constexpr int kIdLista = 101, kIdDetalle = 102;
// BExportar's id in the dialog.
constexpr int kIdBExportar = 201;

class DatosAnteriores : public ProgramaEnPrueba {
 protected:
  void SetUp() override {
    ProgramaEnPrueba::SetUp();
    fs::copy_file(fs::path(RutaWindows(PONTEXA_SOURCE_DIR "/ejemplos/saga/instituto.xml")), saga_);
    CentroEnQorda(saga_);
    antes_ = TablasDeQorda();
    SetEnvironmentVariableW(L"PONTEXA_PRUEBA_ARCHIVO", saga_.wstring().c_str());
  }

  // The final message of an export: its note, then "Aceptar".
  void AceptarElFinal(const std::wstring& dondeDatosAnteriores, const std::string& foto) {
    HWND caja = EsperarCaja(L"Pontexa", L"Proceso finalizado");
    ASSERT_NE(caja, nullptr);
    std::wstring nota = TextoPedido(QueEmpiezaPor(Descendientes(caja), L"Se ha guardado una copia"));
    std::erase(nota, L'\r');
    for (wchar_t& c : nota) {
      if (c == L'\n') c = L' ';
    }
    EXPECT_NE(nota.find(L"Para volver a ello: " + dondeDatosAnteriores), std::wstring::npos) << U8(nota);
    EXPECT_TRUE(FotografiarDibujada(caja, foto));
    PostMessageW(caja, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(EsperarA([&] { return !IsWindow(caja); }, 30));
    EXPECT_NE(TablasDeQorda(), antes_);
  }

  // The window, opened from the visible dialog: modal to it, over it.
  HWND AbrirDesdeElDialogo(HWND form) {
    PostMessageW(PorTexto(form, L"&Datos anteriores"), BM_CLICK, 0, 0);
    HWND ventana = EsperarCaja(L"Datos anteriores");
    if (ventana == nullptr) return nullptr;
    EXPECT_EQ(GetWindow(ventana, GW_OWNER), form);
    EXPECT_FALSE(IsWindowEnabled(form));
    RECT suya, delDialogo;
    GetWindowRect(ventana, &suya);
    GetWindowRect(form, &delDialogo);
    const POINT centro = {(delDialogo.left + delDialogo.right) / 2, (delDialogo.top + delDialogo.bottom) / 2};
    EXPECT_TRUE(PtInRect(&suya, centro));
    const RECT pantalla = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(Dentro(suya, pantalla));
    return ventana;
  }

  // The list as the window shows it, once it lists at least `filas`
  // transfers (a test program's earlier cases may have kept theirs).
  std::vector<std::vector<std::wstring>> Filas(HWND ventana, std::size_t filas = 1) {
    std::vector<std::vector<std::wstring>> leidas;
    EsperarA([&] { return (leidas = FilasDeLaLista(PorId(ventana, kIdLista))).size() >= filas; }, 30);
    return leidas;
  }

  // "Deshacer", then the question's answer `respuesta`; the question itself.
  std::wstring Deshacer(HWND ventana, const std::wstring& pregunta, const std::wstring& respuesta,
                        const std::string& foto) {
    PostMessageW(PorTexto(ventana, L"&Deshacer"), BM_CLICK, 0, 0);
    HWND caja = EsperarCaja(L"Pontexa", pregunta);
    if (caja == nullptr) {
      ADD_FAILURE() << "no question " << U8(pregunta);
      return {};
    }
    EXPECT_EQ(GetWindow(caja, GW_OWNER), ventana);
    std::wstring texto;
    for (HWND w : Descendientes(caja)) {
      if (TextoPedido(w).find(pregunta) != std::wstring::npos) texto = TextoPedido(w);
    }
    EXPECT_NE(PorTexto(caja, L"Cancelar"), nullptr);
    EXPECT_TRUE(FotografiarDibujada(caja, foto));
    PostMessageW(PorTexto(caja, respuesta), BM_CLICK, 0, 0);
    EXPECT_TRUE(EsperarA([&] { return !IsWindow(caja); }, 30));
    return texto;
  }

  // The clear end of an undo, then "Aceptar".
  void AceptarElFinDeDeshacer(const std::string& foto) {
    HWND fin = EsperarCaja(L"Pontexa", L"Hecho: ha vuelto lo que hab\u00eda antes de la exportaci\u00f3n");
    ASSERT_NE(fin, nullptr);
    EXPECT_TRUE(FotografiarDibujada(fin, foto));
    PostMessageW(PorTexto(fin, L"Aceptar"), BM_CLICK, 0, 0);
    ASSERT_TRUE(EsperarA([&] { return !IsWindow(fin); }, 30));
  }

  void Cerrar(HWND ventana) {
    PostMessageW(PorTexto(ventana, L"&Cerrar"), BM_CLICK, 0, 0);
    EXPECT_TRUE(EsperarA([&] { return !IsWindow(ventana); }, 30));
  }

  // Mirvane saves DIASHORAST in place, as a dBase program does.
  static void MirvaneGuardaDiasHoras() {
    std::fstream tabla(kQorda / L"DIASHORAST.DBF", std::ios::in | std::ios::out | std::ios::binary);
    tabla.seekp(1);
    tabla.put(static_cast<char>(99));
  }

  TempFolder carpeta_;
  fs::path saga_ = carpeta_.Path() / L"instituto.xml";
  std::vector<std::string> antes_;
};

// By hand: the export through the dialog, its final message, the window from
// the bottom band's button, the undo asked and ended, the six tables as
// before; the list then shows the undo on top, and the export selected shows
// its own text.
TEST_F(DatosAnteriores, ByHandTheExportIsUndoneThroughTheWindow) {
  Arrancar(std::vector<std::string>{});
  HWND form = nullptr;
  ASSERT_TRUE(EsperarA([&] { return (form = FormularioVisible()) != nullptr; }));
  EXPECT_TRUE(FotografiarDibujada(form, "datos-anteriores-0-dialogo.png"));
  PostMessageW(PorId(form, kIdBExportar), BM_CLICK, 0, 0);
  AceptarElFinal(L"\u00abDatos anteriores\u00bb, en este di\u00e1logo.", "datos-anteriores-1-final.png");

  HWND ventana = AbrirDesdeElDialogo(form);
  ASSERT_NE(ventana, nullptr);
  const auto filas = Filas(ventana);
  ASSERT_FALSE(filas.empty());
  ASSERT_EQ(filas[0].size(), 6u);
  EXPECT_EQ(filas[0][1], L"Exportaci\u00f3n a Mirvane");
  EXPECT_EQ(filas[0][2], L"Terminada");
  EXPECT_EQ(filas[0][3], L"24");
  EXPECT_EQ(filas[0][4], saga_.wstring());
  EXPECT_EQ(filas[0][5], L"C:\\QORDA");
  EXPECT_EQ(filas[0][0].size(), 19u);
  EXPECT_TRUE(FotografiarDibujada(ventana, "datos-anteriores-2-ventana.png", 3000));

  const std::wstring pregunta = Deshacer(ventana, L"\u00bfVolver a poner lo que hab\u00eda antes", L"Deshacer",
                                         "datos-anteriores-3-confirmacion.png");
  EXPECT_NE(pregunta.find(L"'C:\\QORDA'"), std::wstring::npos) << U8(pregunta);
  EXPECT_NE(pregunta.find(L"\u00abVuelta atr\u00e1s\u00bb"), std::wstring::npos) << U8(pregunta);
  AceptarElFinDeDeshacer("datos-anteriores-4-fin.png");
  EXPECT_EQ(TablasDeQorda(), antes_);

  const auto despues = Filas(ventana, filas.size() + 1);
  ASSERT_EQ(despues.size(), filas.size() + 1);
  EXPECT_EQ(despues[0][1], L"Vuelta atr\u00e1s");
  SeleccionarFila(PorId(ventana, kIdLista), 1);
  EXPECT_TRUE(EsperarA([&] {
    return TextoPedido(PorId(ventana, kIdDetalle)).rfind(L"Exportaci\u00f3n a Mirvane del ", 0) == 0;
  }, 30)) << U8(TextoPedido(PorId(ventana, kIdDetalle)));
  EXPECT_TRUE(FotografiarDibujada(ventana, "datos-anteriores-5-despues.png", 3000));
  Cerrar(ventana);

  // Its accelerator opens it too.
  EXPECT_TRUE(EsperarA([&] { return IsWindowEnabled(form) != FALSE; }, 30));
  PostMessageW(form, WM_SYSCHAR, L'd', LPARAM(1) << 29);
  HWND otra = EsperarCaja(L"Datos anteriores");
  ASSERT_NE(otra, nullptr);
  Cerrar(otra);

  PostMessageW(form, WM_CLOSE, 0, 0);
  ASSERT_TRUE(EsperarFin());
  EXPECT_EQ(Estado(), "(sin archivo)");
}

// Docked under Mirvane: the export runs as Mirvane starts it and its final
// message names the Start menu's entry (the dialog closes after it). Mirvane
// then saves DIASHORAST. Opened from the docked dialog, the window refuses
// the undo naming that table; cancelled, nothing changes; "Deshacer de todos
// modos" puts the six tables back as they were before the export.
TEST_F(DatosAnteriores, DockedARefusedUndoIsDoneAllTheSameWhenAsked) {
  CrearPadre(20, 10, 900, 600);
  Arrancar("exportar", Hexadecimal(padre_));
  AceptarElFinal(L"\u00abPontexa - Datos anteriores\u00bb, en el men\u00fa Inicio, o el bot\u00f3n "
                 L"\u00abDatos anteriores\u00bb al abrir Pontexa.", "datos-anteriores-6-final-acoplado.png");
  ASSERT_TRUE(EsperarFin());
  EXPECT_EQ(Estado(), "[Transformadores]\r\nTransformado=1\r\n");
  MirvaneGuardaDiasHoras();
  const std::vector<std::string> guardadas = TablasDeQorda();

  Arrancar("ver", Hexadecimal(padre_));
  HWND form = nullptr;
  ASSERT_TRUE(EsperarA([&] { return (form = FormularioVisible()) != nullptr; }));
  HWND ventana = AbrirDesdeElDialogo(form);
  ASSERT_NE(ventana, nullptr);
  const auto filas = Filas(ventana);
  ASSERT_FALSE(filas.empty());
  EXPECT_EQ(filas[0][1], L"Exportaci\u00f3n a Mirvane");
  EXPECT_TRUE(FotografiarDibujada(ventana, "datos-anteriores-7-ventana-acoplada.png", 3000));
  RECT zona, suya;
  GetWindowRect(padre_, &zona);
  GetWindowRect(ventana, &suya);
  UnionRect(&zona, &zona, &suya);
  FotografiarZona(zona, "datos-anteriores-7-acoplado.png");

  const std::wstring rechazo = Deshacer(ventana, L"No se ha deshecho nada", L"Cancelar", "datos-anteriores-8-rechazo.png");
  EXPECT_NE(rechazo.find(L"'C:\\QORDA\\DIASHORAST.DBF'"), std::wstring::npos) << U8(rechazo);
  EXPECT_NE(rechazo.find(L"Mirvane guard\u00f3 esa tabla"), std::wstring::npos) << U8(rechazo);
  EXPECT_EQ(TablasDeQorda(), guardadas);

  Deshacer(ventana, L"No se ha deshecho nada", L"Deshacer de todos modos", "datos-anteriores-9-rechazo-otra-vez.png");
  AceptarElFinDeDeshacer("datos-anteriores-10-fin-forzado.png");
  EXPECT_EQ(TablasDeQorda(), antes_);
  Cerrar(ventana);

  PostMessageW(form, WM_CLOSE, 0, 0);
  ASSERT_TRUE(EsperarFin());
  EXPECT_EQ(Estado(), "[Transformadores]\r\nTransformado=0\r\n");
}

// From the Start menu's entry: the window alone, on its own on the task bar
// (no dialog, nothing docked, nothing run, no status written); the program
// ends with it.
TEST_F(DatosAnteriores, ItsOwnEntryOpensOnlyTheWindow) {
  Arrancar(std::vector<std::string>{"--datos-anteriores"});
  HWND ventana = EsperarCaja(L"Datos anteriores");
  ASSERT_NE(ventana, nullptr);
  EXPECT_EQ(GetWindow(ventana, GW_OWNER), nullptr);
  EXPECT_EQ(FormularioVisible(), nullptr);
  EXPECT_TRUE(FotografiarDibujada(ventana, "datos-anteriores-sola.png", 800));
  Cerrar(ventana);
  ASSERT_TRUE(EsperarFin());
  EXPECT_EQ(CodigoDeSalida(), 0u);
  EXPECT_EQ(Estado(), "(sin archivo)");
}

}  // namespace
