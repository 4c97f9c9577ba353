#!/usr/bin/env bash
# How long the window "Datos anteriores" takes to open with a full store: 20
# kept transfers (and the first one, which made the tables) of the export
# bench's district file (scale 100, about 10 MB), each keeping the six tables
# it replaced. Times the window's logic alone (the store read, the list made,
# the newest's text with its warnings) and the Qt window built, shown and
# drawn (Qt's offscreen platform), each the median and the worst of RONDAS
# runs (default 7). The goal: under half a second.
#
#   bench/datos_anteriores/medir.sh [BUILD_DIR]
set -euo pipefail

raiz="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$raiz/build}"
rondas="${RONDAS:-7}"

# shellcheck source=../medir_comun.sh
source "$raiz/bench/medir_comun.sh"
abrir="$build/bench/datos_anteriores/pontexa_bench_abrir_datos_anteriores"
cli="$build/cli/pontexa-cli"
requerir_programas "$build/bench/export/generar-saga" "$cli" "$abrir"
crear_trabajo

"$build/bench/export/generar-saga" 100 "$trabajo/saga.xml"
mkdir -p "$trabajo/qorda"
for _ in $(seq 0 20); do
  "$cli" exportar "$trabajo/saga.xml" --carpeta "$trabajo/qorda" >/dev/null
done
almacen="$XDG_DATA_HOME/pontexa/copias"
echo "archivo $(($(stat -c %s "$trabajo/saga.xml") / 1048576)) MiB; almacén $(du -sm "$almacen" | cut -f1) MiB," \
  "$(find "$almacen" -mindepth 1 -maxdepth 1 -type d | wc -l) transferencias guardadas"

printf '%-8s %12s %10s %14s\n' modo mediana_ms peor_ms transferencias
for modo in logica qt; do
  tiempos=()
  for _ in $(seq "$rondas"); do
    read -r ms filas < <(QT_QPA_PLATFORM=offscreen "$abrir" "$almacen" "$modo" 2>/dev/null)
    tiempos+=("$ms")
  done
  printf '%s\n' "${tiempos[@]}" | sort -n | awk -v m="$modo" -v f="$filas" '
    { v[NR] = $1 } END { printf "%-8s %12.1f %10.1f %14d\n", m, v[int((NR + 1) / 2)], v[NR], f }'
done
