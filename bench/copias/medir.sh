#!/usr/bin/env bash
# What the copy of what a transfer replaces costs: CPU time (user + system,
# best of 5) and peak memory of pontexa-cli exportar on the export bench's
# district file (scale 100) into a folder that holds its tables already, and
# of pontexa-cli importar of 100,000 lessons into a file that holds its
# section already, each against another pontexa-cli that keeps no copy (a
# build of the commit before the copies).
#
#   bench/copias/medir.sh BUILD_DIR CLI_SIN_COPIAS
#
# The copies go to a store in the work folder (XDG_DATA_HOME), never the home.
set -euo pipefail

raiz="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:?falta la carpeta de compilación}"
sin="${2:?falta un pontexa-cli sin copias}"

# shellcheck source=../medir_comun.sh
source "$raiz/bench/medir_comun.sh"
con="$build/cli/pontexa-cli"
requerir_programas "$build/bench/export/generar-saga" "$build/bench/import/pontexa_bench_import_generar" "$con" "$sin"
crear_trabajo
export XDG_DATA_HOME="$trabajo/datos"

# Best of five: "cpu_ms peak_KB".
cpu_ms() {
  local mejor="" memoria="" u s m
  for _ in 1 2 3 4 5; do
    /usr/bin/time -f '%U %S %M' -o "$trabajo/tiempo" "$@" >/dev/null 2>&1
    read -r u s m < <(tail -1 "$trabajo/tiempo")
    local ms
    ms=$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%d", (u + s) * 1000 }')
    if [ -z "$mejor" ] || [ "$ms" -lt "$mejor" ]; then mejor=$ms; memoria=$m; fi
  done
  echo "$mejor $memoria"
}

fila() {
  local nombre="$1" bytes="$2"
  shift 2
  read -r ts ms < <(cpu_ms "$sin" "$@")
  read -r tc mc < <(cpu_ms "$con" "$@")
  awk -v n="$nombre" -v b="$bytes" -v ts="$ts" -v tc="$tc" -v ms="$ms" -v mc="$mc" 'BEGIN {
    printf "%-10s %10.1f %9d %9d %+9d %9.1f %9.1f\n", n, b/1048576, ts, tc, tc-ts, ms/1024, mc/1024 }'
}

printf '%-10s %10s %9s %9s %9s %9s %9s\n' orden archivo_MB sin_ms con_ms coste_ms sin_MB con_MB
"$build/bench/export/generar-saga" 100 "$trabajo/saga.xml"
mkdir -p "$trabajo/qorda"
"$con" exportar "$trabajo/saga.xml" --carpeta "$trabajo/qorda" >/dev/null
fila exportar "$(stat -c %s "$trabajo/saga.xml")" exportar "$trabajo/saga.xml" --carpeta "$trabajo/qorda"
"$build/bench/import/pontexa_bench_import_generar" "$trabajo/i" 100000 >/dev/null
"$con" importar "$trabajo/i/saga.xml" --carpeta "$trabajo/i/qorda" >/dev/null
fila importar "$(stat -c %s "$trabajo/i/saga.xml")" importar "$trabajo/i/saga.xml" --carpeta "$trabajo/i/qorda"
