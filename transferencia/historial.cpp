#include "transferencia/historial.h"

#include <string>
#include <string_view>

#include "platform/utf8_path.h"

namespace fs = std::filesystem;

namespace pontexa::transferencia {
namespace {

std::string Json(std::string_view texto) {
  std::string out;
  AnadirJson(out, texto);
  return out;
}

std::string JsonRuta(const fs::path& ruta) { return Json(platform::Utf8(ruta)); }

// "2026-12-13T13:45:12Z" as "2026-12-13 13:45:12 UTC".
std::string FechaLegible(const std::string& fecha) {
  if (fecha.size() == 20 && fecha[10] == 'T' && fecha[19] == 'Z') {
    return fecha.substr(0, 10) + " " + fecha.substr(11, 8) + " UTC";
  }
  return fecha;
}

std::string Avisos(std::size_t n) { return std::to_string(n) + (n == 1 ? " aviso" : " avisos"); }

std::string_view QueDeshace(const Registro& registro) {
  return registro.SustituyoTablas() ? "las tablas" : "el archivo de SAGA";
}

void CamposJson(const Entrada& entrada, std::size_t numero, std::ostream& salida, std::string_view sangria) {
  salida << sangria << "\"numero\": " << numero << ",\n" << sangria << "\"copia\": " << JsonRuta(entrada.carpeta);
  if (!entrada.registro) {
    salida << ",\n" << sangria << "\"error\": " << Json(entrada.problema);
    return;
  }
  const Registro& r = *entrada.registro;
  salida << ",\n" << sangria << "\"fecha\": " << Json(r.fecha) << ",\n"
         << sangria << "\"direccion\": " << Json(r.direccion) << ",\n"
         << sangria << "\"archivo\": " << JsonRuta(r.archivo) << ",\n"
         << sangria << "\"carpeta\": " << JsonRuta(r.carpeta) << ",\n"
         << sangria << "\"resultado\": " << Json(r.resultado) << ",\n"
         << sangria << "\"avisos\": " << r.avisos << ",\n"
         << sangria << "\"deshace\": " << (r.deshace.empty() ? "null" : Json(r.deshace));
}

void EstadoJson(bool existe, std::uint64_t tamano, const std::string& sha, const std::string& copia,
                std::ostream& salida) {
  if (!existe) {
    salida << "null";
    return;
  }
  salida << "{\"tamaño\": ";
  if (sha.empty()) {
    salida << "null, \"sha256\": null";
  } else {
    salida << tamano << ", \"sha256\": " << Json(sha);
  }
  if (!copia.empty()) salida << ", \"copia\": " << Json(copia);
  salida << '}';
}

void EstadoTexto(std::string_view cuando, bool existe, std::uint64_t tamano, const std::string& sha,
                 std::ostream& salida) {
  salida << "    " << cuando;
  if (!existe) {
    salida << "no existía\n";
  } else if (sha.empty()) {
    salida << "sin anotar (la transferencia no terminó)\n";
  } else {
    salida << tamano << " bytes, SHA-256 " << sha << '\n';
  }
}

}  // namespace

void EscribirHistorial(const fs::path& almacen, const std::vector<Entrada>& entradas, Formato formato,
                       std::ostream& salida) {
  if (formato == Formato::Json) {
    salida << "{\n  \"copias\": " << JsonRuta(almacen) << ",\n  \"transferencias\": [";
    for (std::size_t i = 0; i < entradas.size(); ++i) {
      salida << (i ? ",\n    {\n" : "\n    {\n");
      CamposJson(entradas[i], i + 1, salida, "      ");
      salida << "\n    }";
    }
    salida << (entradas.empty() ? "]\n}\n" : "\n  ]\n}\n");
    return;
  }
  if (entradas.empty()) {
    salida << "No hay ninguna transferencia guardada en " << platform::Quoted(almacen) << ".\n";
    return;
  }
  salida << "Transferencias guardadas en " << platform::Quoted(almacen) << ", la última primero:\n";
  for (std::size_t i = 0; i < entradas.size(); ++i) {
    const Entrada& entrada = entradas[i];
    const std::string numero = std::to_string(i + 1);
    salida << std::string(numero.size() < 3 ? 3 - numero.size() : 0, ' ') << numero << "  ";
    if (!entrada.registro) {
      salida << "copia dañada " << platform::Quoted(entrada.carpeta) << ": " << entrada.problema << '\n';
      continue;
    }
    const Registro& r = *entrada.registro;
    salida << FechaLegible(r.fecha) << "  " << r.direccion << "  " << r.resultado << ", " << Avisos(r.avisos) << '\n'
           << "     archivo de SAGA " << platform::Quoted(r.archivo) << ", carpeta de intercambio "
           << platform::Quoted(r.carpeta) << '\n';
  }
  salida << "Para ver una: pontexa-cli historial N; para poner de nuevo lo que sustituyó: pontexa-cli deshacer N\n";
}

void EscribirTransferencia(std::size_t numero, const Entrada& entrada, Formato formato, std::ostream& salida) {
  if (formato == Formato::Json) {
    salida << "{\n";
    CamposJson(entrada, numero, salida, "  ");
    if (entrada.registro) {
      salida << ",\n  \"sustituidos\": [";
      const std::vector<ArchivoCopiado>& archivos = entrada.registro->archivos;
      for (std::size_t i = 0; i < archivos.size(); ++i) {
        const ArchivoCopiado& a = archivos[i];
        salida << (i ? ",\n    " : "\n    ") << "{\"tabla\": " << (a.tabla.empty() ? "null" : Json(a.tabla))
               << ", \"ruta\": " << JsonRuta(a.ruta) << ", \"antes\": ";
        EstadoJson(a.existia, a.tamanoAntes, a.sha256Antes, a.copia, salida);
        salida << ", \"despues\": ";
        EstadoJson(a.queda, a.tamanoDespues, a.sha256Despues, {}, salida);
        salida << '}';
      }
      const std::optional<std::string> informe = AvisosEnJson(entrada.carpeta);
      salida << "\n  ],\n  \"informe\": " << (informe ? *informe : "null");
    }
    salida << "\n}\n";
    return;
  }
  salida << "Transferencia número " << numero << ", copia en " << platform::Quoted(entrada.carpeta) << '\n';
  if (!entrada.registro) {
    salida << "La copia está dañada: " << entrada.problema << '\n';
    return;
  }
  const Registro& r = *entrada.registro;
  salida << "Fecha y hora: " << FechaLegible(r.fecha) << "\nDirección: " << r.direccion
         << "\nArchivo de SAGA: " << platform::Quoted(r.archivo)
         << "\nCarpeta de intercambio: " << platform::Quoted(r.carpeta) << "\nResultado: " << r.resultado << '\n';
  if (!r.deshace.empty()) salida << "Deshizo la transferencia de la copia '" << r.deshace << "'\n";
  salida << "Sustituyó " << QueDeshace(r) << ":\n";
  for (const ArchivoCopiado& a : r.archivos) {
    salida << "  " << (a.tabla.empty() ? "" : a.tabla + " ") << platform::Quoted(a.ruta) << '\n';
    EstadoTexto("antes:   ", a.existia, a.tamanoAntes, a.sha256Antes, salida);
    if (a.existia) salida << "             guardado en " << platform::Quoted(entrada.carpeta / platform::PathFromUtf8(a.copia)) << '\n';
    if (a.queda) {
      EstadoTexto("después: ", true, a.tamanoDespues, a.sha256Despues, salida);
    } else {
      salida << "    después: no existe\n";
    }
  }
  const std::optional<std::string> avisos = AvisosEnTexto(entrada.carpeta);
  if (r.avisos == 0) {
    salida << "Sin avisos\n";
  } else if (avisos) {
    salida << *avisos;
  } else {
    salida << Avisos(r.avisos) << " (su informe no se puede leer)\n";
  }
  salida << "Para poner de nuevo lo que sustituyó: pontexa-cli deshacer " << numero << '\n';
}

void EscribirDeshecho(const ResultadoDeshacer& resultado, std::ostream& salida) {
  for (const fs::path& ruta : resultado.puestos) salida << "Restaurado: " << platform::Quoted(ruta) << '\n';
  for (const fs::path& ruta : resultado.quitados) {
    salida << "Quitado (no existía antes): " << platform::Quoted(ruta) << '\n';
  }
  if (resultado.copia) {
    salida << "Lo sustituido se guarda en " << platform::Quoted(*resultado.copia) << " (pontexa-cli deshacer "
           << resultado.numeroDeCopia << " lo vuelve a poner)\n";
  }
}

}  // namespace pontexa::transferencia
