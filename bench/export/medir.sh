#!/usr/bin/env bash
# Measures pontexa-cli exportar on synthetic SAGA files (scale 1 is about one
# school, 100 a district) against solo-analizar, a bare in-place pugixml parse
# of the same file and nothing else.
#
#   bench/export/medir.sh [BUILD_DIR] [ESCALAS...]     (default: 10 100 200)
#   RONDAS=N to change the runs per figure (default 7)
#
# Prints, per scale: the file size; the CPU time (user + system) of the
# export and of the bare parse, the export and the parse running in turn so a
# busy moment of the machine falls on both, as the median of the runs and as
# the best of them, each with its ratio (the goal: at most 3, best of 7); the
# export's peak memory (max RSS) and its ratio to the file (the goal: at most
# 3.6) and the parse's. Then how the export's CPU
# time grows from the first scale to the last against the file's size.
set -euo pipefail

raiz="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$raiz/build}"
shift || true
escalas=("$@")
[ ${#escalas[@]} -eq 0 ] && escalas=(10 100 200)
rondas="${RONDAS:-7}"

# shellcheck source=../medir_comun.sh
source "$raiz/bench/medir_comun.sh"
generar="$build/bench/export/generar-saga"
solo="$build/bench/export/solo-analizar"
cli="$build/cli/pontexa-cli"
requerir_programas "$generar" "$solo" "$cli"
crear_trabajo

mediana() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
mejor() { sort -n | head -1; }

printf '%-7s %10s %9s %9s %6s %9s %9s %6s %8s %9s %8s\n' escala archivo_MiB cpu_ms bruto_ms ratio \
  cpu_mejor bruto_mej ratio rss_MiB rss/arch bruto/arch
declare -A cpu tamano
for escala in "${escalas[@]}"; do
  xml="$trabajo/saga-$escala.xml"
  carpeta="$trabajo/qorda-$escala"
  mkdir -p "$carpeta"
  "$generar" "$escala" "$xml"
  bytes=$(stat -c %s "$xml")
  cpu_y_memoria "$cli" exportar "$xml" --carpeta "$carpeta" >/dev/null  # the first run makes the tables; not counted
  : > "$trabajo/export" ; : > "$trabajo/bruto"
  for _ in $(seq "$rondas"); do
    cpu_y_memoria "$cli" exportar "$xml" --carpeta "$carpeta" >> "$trabajo/export"
    cpu_y_memoria "$solo" "$xml" >> "$trabajo/bruto"
  done
  t_export=$(cut -d' ' -f1 "$trabajo/export" | mediana)
  t_bruto=$(cut -d' ' -f1 "$trabajo/bruto" | mediana)
  m_export=$(cut -d' ' -f1 "$trabajo/export" | mejor)
  m_bruto=$(cut -d' ' -f1 "$trabajo/bruto" | mejor)
  rss_export=$(cut -d' ' -f2 "$trabajo/export" | sort -n | tail -1)
  rss_bruto=$(cut -d' ' -f2 "$trabajo/bruto" | sort -n | tail -1)
  cpu[$escala]=$t_export
  tamano[$escala]=$bytes
  awk -v e="$escala" -v b="$bytes" -v te="$t_export" -v tb="$t_bruto" -v me="$m_export" -v mb="$m_bruto" \
      -v re="$rss_export" -v rb="$rss_bruto" \
    'BEGIN { printf "%-7s %10.2f %9.1f %9.1f %6.2f %9.1f %9.1f %6.2f %8.1f %9.2f %8.2f\n",
             e, b / 1048576, te * 1000, tb * 1000, (tb > 0 ? te / tb : 0), me * 1000, mb * 1000,
             (mb > 0 ? me / mb : 0), re / 1024, re * 1024 / b, rb * 1024 / b }'
done
primera=${escalas[0]}
ultima=${escalas[${#escalas[@]}-1]}
if [ "$primera" != "$ultima" ]; then
  awk -v p="$primera" -v u="$ultima" -v tp="${cpu[$primera]}" -v tu="${cpu[$ultima]}" \
      -v bp="${tamano[$primera]}" -v bu="${tamano[$ultima]}" \
    'BEGIN { printf "crecimiento: de la escala %s a la %s el archivo crece x%.1f y la CPU de la exportación x%.1f\n",
             p, u, bu / bp, (tp > 0 ? tu / tp : 0) }'
fi
