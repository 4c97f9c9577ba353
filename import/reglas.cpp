/*
 * Small rules that turn Mirvane's text fields into section values.
 */
#include "import/detail/reglas.h"

#include "text/numbers.h"

namespace pontexa::importacion {

int NumeroExacto(std::string_view texto, int maximo) {
  // One or two digits, no leading zero, at most maximo, else 0: "7" gives 7, "07" gives 0.
  if (texto.empty() || texto.size() > 2 || texto.front() == '0') return 0;
  int valor = 0;
  for (char c : texto) {
    if (c < '0' || c > '9') return 0;
    valor = valor * 10 + (c - '0');
  }
  return valor <= maximo ? valor : 0;
}

std::string HoraFin(std::string_view horaHasta) {
  // A short time without a leading zero gets one: "9:30" becomes "09:30".
  if (!horaHasta.empty() && horaHasta.front() != '0' && horaHasta.size() < 5) {
    return "0" + std::string(horaHasta);
  }
  return std::string(horaHasta);
}

std::string TextoIntervalo(double hora, double sesiones, char separadorDecimal) {
  // Half sessions count intervals in halves: hora 3 gives number 5.
  const double numero = sesiones == 0.5 ? 2 * hora - 1 : hora;
  return "i" + text::FormatGeneral(numero, separadorDecimal);
}

}  // namespace pontexa::importacion
