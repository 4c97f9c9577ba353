#include "ejecutar_cli.h"

#include <vector>

#include "platform/utf8_path.h"
#include "support/process.h"

namespace fs = std::filesystem;

namespace pontexa::test_support {
namespace {

// The words of `argumentos`: blanks separate them, double quotes group and
// are dropped (as Citado writes them). No shell reads them.
std::vector<std::string> Palabras(const std::string& argumentos) {
  std::vector<std::string> palabras;
  std::string palabra;
  bool enPalabra = false, entreComillas = false;
  for (char c : argumentos) {
    if (c == '"') {
      entreComillas = !entreComillas;
      enPalabra = true;
    } else if (c == ' ' && !entreComillas) {
      if (enPalabra) palabras.push_back(palabra);
      palabra.clear();
      enPalabra = false;
    } else {
      palabra += c;
      enPalabra = true;
    }
  }
  if (enPalabra) palabras.push_back(palabra);
  return palabras;
}

// Text-mode output ends its lines with CR LF on Windows, as every program there.
std::string SinCr(const std::string& texto) {
  std::string sinCr;
  for (std::size_t i = 0; i < texto.size(); ++i)
    if (!(texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n')) sinCr += texto[i];
  return sinCr;
}

}  // namespace

Salida Ejecutar(const TempFolder&, const std::string& argumentos) {
  std::vector<std::string> orden = Palabras(argumentos);
  orden.insert(orden.begin(), platform::Utf8(Programa()));
  const ProcessResult resultado = RunProcess(orden);
  Salida salida;
  salida.codigo = resultado.timedOut ? -1 : resultado.exitCode;
  salida.out = SinCr(resultado.out);
  salida.err = SinCr(resultado.err);
  if (resultado.timedOut) salida.err += "(pontexa-cli no terminó a tiempo)\n";
  return salida;
}

std::string Citado(const fs::path& ruta) { return "\"" + platform::Utf8(ruta) + "\""; }

fs::path Programa() {
  // Built as a POSIX path; under Wine it names the same file from the current drive.
  return fs::absolute(platform::PathFromUtf8(PONTEXA_CLI)).make_preferred();
}

std::string UltimaLinea(std::string texto) {
  while (!texto.empty() && (texto.back() == '\n' || texto.back() == '\r')) texto.pop_back();
  const std::size_t salto = texto.rfind('\n');
  return salto == std::string::npos ? texto : texto.substr(salto + 1);
}

}  // namespace pontexa::test_support
