// How long the window "Datos anteriores" takes to open over a copy store:
// from nothing to the list read, the newest selected and its text shown.
//
//   pontexa_bench_abrir_datos_anteriores ALMACEN logica   the window's logic over a view
//                                                       that keeps what it is told
//   pontexa_bench_abrir_datos_anteriores ALMACEN qt       the Qt window itself, built,
//                                                       shown and drawn once
//
// Prints the milliseconds and the transfers listed: "ms transferencias".

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include <QApplication>
#include <QPixmap>
#include <QTreeWidget>

#include "app/datos_anteriores.h"
#include "app/qt/datos_anteriores_qt.h"
#include "app/qt/dialogos_qt.h"

namespace {

using Reloj = std::chrono::steady_clock;

// Keeps what the logic shows, as a view would before drawing it.
class VistaQueGuarda : public pontexa::app::VistaDatosAnteriores {
 public:
  std::size_t filas = 0;
  std::string detalle;
  void MostrarLista(const std::string&, const std::vector<pontexa::app::FilaDeCopia>& lista,
                    std::optional<std::size_t>) override {
    filas = lista.size();
  }
  void MostrarDetalle(const std::string& texto) override { detalle = texto; }
  void ActivarDeshacer(bool) override {}
  bool Preguntar(const std::string&, const std::string&) override { return false; }
  void MostrarMensaje(const std::string&) override {}
  void MostrarError(const std::string&) override {}
  void CursorDeEspera(bool) override {}
};

double Ms(Reloj::time_point desde) {
  return std::chrono::duration<double, std::milli>(Reloj::now() - desde).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "Uso: %s ALMACEN logica|qt\n", argv[0]);
    return 2;
  }
  const std::filesystem::path almacen = argv[1];
  const std::string_view modo = argv[2];
  if (modo == "logica") {
    const Reloj::time_point inicio = Reloj::now();
    VistaQueGuarda vista;
    pontexa::app::DatosAnteriores logica(vista, {almacen, {}});
    logica.Abrir();
    std::printf("%.1f %zu\n", Ms(inicio), vista.filas);
    return vista.detalle.empty() ? 1 : 0;
  }
  QApplication aplicacion(argc, argv);
  pontexa::app::DialogosQt dialogos;
  const Reloj::time_point inicio = Reloj::now();
  pontexa::app::VentanaDatosAnteriores ventana(nullptr, dialogos, {almacen, {}});
  ventana.show();
  QApplication::processEvents();
  const QPixmap dibujada = ventana.grab();
  std::printf("%.1f %d\n", Ms(inicio), ventana.Lista->topLevelItemCount());
  return dibujada.isNull() ? 1 : 0;
}
