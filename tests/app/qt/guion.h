#pragma once

// Scripted stand-ins for what the Qt form takes from outside: its dialogs,
// help and docking (the directions are the logic's, in guion_logica.h).

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include "app/ayuda.h"
#include "app/qt/MainForm.h"
#include "app/qt/dialogos.h"
#include "app/qt/dialogos_qt.h"
#include "app/qt/ventanas_nativas.h"
#include "guion_logica.h"

// Readable failures for Qt strings.
inline void PrintTo(const QString& texto, std::ostream* salida) { *salida << '"' << texto.toStdString() << '"'; }

namespace pontexa::app::prueba {

class DialogosGuionados : public Dialogos {
 public:
  // Answers of the file dialog, in order; nothing left means "cancelled".
  std::deque<std::optional<std::filesystem::path>> respuestas;
  std::vector<OpcionesArchivo> pedidos;
  std::vector<QWidget*> padres;
  std::vector<QString> mensajes;
  std::vector<QString> notas;     // of each message, empty for none
  std::vector<QString> detalles;  // of each message, empty for none
  std::vector<QRect> sobre;       // of each message, where it lies (empty: by its parent)
  std::vector<QString> errores;
  std::vector<QString> preguntas;
  std::deque<bool> siALasPreguntas;  // nothing left: "Cancelar"
  // Called while a message box would be open, before it is confirmed.
  std::function<void(const QString&)> alMostrarMensaje;

  std::optional<std::filesystem::path> PedirArchivo(QWidget* padre, const OpcionesArchivo& opciones) override {
    pedidos.push_back(opciones);
    padres.push_back(padre);
    if (respuestas.empty()) return std::nullopt;
    auto respuesta = respuestas.front();
    respuestas.pop_front();
    return respuesta;
  }
  void Mensaje(QWidget*, const QRect& donde, const app::Mensaje& mensaje) override {
    const QString texto = QString::fromStdString(mensaje.texto);
    if (alMostrarMensaje) alMostrarMensaje(texto);
    mensajes.push_back(texto);
    notas.push_back(QString::fromStdString(mensaje.nota));
    detalles.push_back(QString::fromStdString(mensaje.detalles));
    sobre.push_back(donde);
  }
  void Error(QWidget*, const QString& texto) override { errores.push_back(texto); }
  bool Preguntar(QWidget*, const QString& texto, const QString&) override {
    preguntas.push_back(texto);
    if (siALasPreguntas.empty()) return false;
    const bool si = siALasPreguntas.front();
    siALasPreguntas.pop_front();
    return si;
  }
};

// Qt's own boxes, the file dialog answered with one file (the tools that
// take pictures of the real boxes).
class DialogosConArchivo : public DialogosQt {
 public:
  explicit DialogosConArchivo(std::filesystem::path archivo) : archivo_(std::move(archivo)) {}
  std::optional<std::filesystem::path> PedirArchivo(QWidget*, const OpcionesArchivo&) override { return archivo_; }

 private:
  std::filesystem::path archivo_;
};

class AyudaGuionada : public Ayuda {
 public:
  std::vector<std::string> llamadas;
  bool falla = false;
  void Contenido() override { Registrar("Contenido"); }
  void Tema(int contexto) override { Registrar("Tema " + std::to_string(contexto)); }

 private:
  void Registrar(const std::string& llamada) {
    llamadas.push_back(llamada);
    if (falla) throw std::runtime_error("No se encuentra el archivo de ayuda '/x/SAGA.chm'");
  }
};

class VentanasGuionadas : public VentanasNativas {
 public:
  bool existe = true;
  std::optional<QSize> tamano;  // of every window asked about
  std::vector<std::uint32_t> consultadas;
  std::vector<std::uint32_t> acopladas;
  Qt::WindowFlags banderasAlAcoplar;

  bool Existe(std::uint32_t handle) override {
    consultadas.push_back(handle);
    return existe;
  }
  void Acoplar(QWidget& ventana, std::uint32_t handle) override {
    acopladas.push_back(handle);
    banderasAlAcoplar = ventana.windowFlags();
  }
  std::optional<QSize> Tamano(std::uint32_t) override { return tamano; }
  std::optional<QRect> EnLaPantalla(std::uint32_t) override {
    if (!tamano) return std::nullopt;
    return QRect(QPoint(40, 30), *tamano);
  }
};

}  // namespace pontexa::app::prueba
