#!/usr/bin/env bash
# Measures pontexa-cli comprobar against the real transfer it stands for, on
# district-size cases: the export of synthetic SAGA files of two scales, and
# the import of two SOLUC sizes (10,000 rows in each lookup table), into a
# file that already holds the section (what a school re-imports).
#
#   bench/comprobar/medir.sh [BUILD_DIR] [ESCALA_EXPORT...] [-- LECCIONES...]
#
# Prints, per case, the best of 7 wall times of the real run and of the dry
# run in each format (the three run in turn, so a busy moment of the machine
# falls on all of them), their ratios (the goal: at most 1.2), and how the
# dry run grows from the first case to the last (linear: about the growth of
# the case).
set -euo pipefail

raiz="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$raiz/build}"
shift || true
escalas=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do escalas+=("$1"); shift; done
[ $# -gt 0 ] && shift
tamanos=("$@")
[ ${#escalas[@]} -eq 0 ] && escalas=(50 100)
[ ${#tamanos[@]} -eq 0 ] && tamanos=(100000 200000)

# shellcheck source=../medir_comun.sh
source "$raiz/bench/medir_comun.sh"
cli="$build/cli/pontexa-cli"
generar_saga="$build/bench/export/generar-saga"
generar_import="$build/bench/import/pontexa_bench_import_generar"
requerir_programas "$cli" "$generar_saga" "$generar_import"
crear_trabajo

# Best wall time of each command over 7 turns, one command after another.
mejores_ms() {  # "orden 1" "orden 2" ... (each a string for eval)
  local -a mejor=()
  local i k inicio fin t
  for _ in 1 2 3 4 5 6 7; do
    for ((k = 1; k <= $#; k++)); do
      inicio=$(date +%s%N)
      eval "${!k}" >/dev/null 2>&1 || true
      fin=$(date +%s%N)
      t=$(( (fin - inicio) / 1000000 ))
      if [ -z "${mejor[$k]:-}" ] || [ "$t" -lt "${mejor[$k]}" ]; then mejor[$k]=$t; fi
    done
  done
  for ((i = 1; i <= $#; i++)); do printf '%s ' "${mejor[$i]}"; done
  echo
}

fila() {  # caso real_ms texto_ms json_ms
  awk -v c="$1" -v r="$2" -v t="$3" -v j="$4" \
    'BEGIN { printf "%-22s %8d %9d %8d %12.2f %11.2f\n", c, r, t, j, (r > 0 ? t/r : 0), (r > 0 ? j/r : 0) }'
}

crecimiento() {  # nombre primero ultimo t_primero t_ultimo
  awk -v n="$1" -v p="$2" -v u="$3" -v tp="$4" -v tu="$5" \
    'BEGIN { printf "crecimiento de comprobar %s: %.2f veces (caso x%.1f)\n", n, (tp > 0 ? tu/tp : 0), u/p }'
}

printf '%-22s %8s %9s %8s %12s %11s\n' caso real_ms texto_ms json_ms ratio_texto ratio_json
declare -A exp_t imp_t
for escala in "${escalas[@]}"; do
  xml="$trabajo/saga-$escala.xml"
  carpeta="$trabajo/qorda-$escala"
  mkdir -p "$carpeta"
  "$generar_saga" "$escala" "$xml"
  args="\"$xml\" --carpeta \"$carpeta\""
  read -r real texto json < <(mejores_ms "\"$cli\" exportar $args" "\"$cli\" comprobar exportar $args" \
    "\"$cli\" comprobar exportar $args --formato json")
  exp_t[$escala]=$json
  fila "exportar escala $escala" "$real" "$texto" "$json"
  rm -rf "$carpeta" "$xml"
done
for n in "${tamanos[@]}"; do
  caso="$trabajo/$n"
  "$generar_import" "$caso" "$n" >/dev/null
  "$cli" importar "$caso/saga.xml" --carpeta "$caso/qorda" >/dev/null  # the file holds its section
  args="\"$caso/saga.xml\" --carpeta \"$caso/qorda\""
  read -r real texto json < <(mejores_ms "\"$cli\" importar $args" "\"$cli\" comprobar importar $args" \
    "\"$cli\" comprobar importar $args --formato json")
  imp_t[$n]=$json
  fila "importar $n" "$real" "$texto" "$json"
  rm -rf "$caso"
done
[ ${#escalas[@]} -gt 1 ] && crecimiento exportar "${escalas[0]}" "${escalas[-1]}" "${exp_t[${escalas[0]}]}" "${exp_t[${escalas[-1]}]}"
[ ${#tamanos[@]} -gt 1 ] && crecimiento importar "${tamanos[0]}" "${tamanos[-1]}" "${imp_t[${tamanos[0]}]}" "${imp_t[${tamanos[-1]}]}"
