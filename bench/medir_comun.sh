# Helpers shared by the bench/*/medir.sh scripts (sourced, not run).

# Stops, naming the first of the programs that is not built and the target
# that builds it; the programs live in $build.
requerir_programas() {
  local programa
  for programa in "$@"; do
    [ -x "$programa" ] || { echo "falta $programa (cmake --build $build --target $(basename "$programa"))" >&2; exit 1; }
  done
}

# Stops when xmllint, the reference the benchmarks compare with, is missing.
requerir_xmllint() {
  command -v xmllint >/dev/null || { echo "falta xmllint" >&2; exit 1; }
}

# A scratch folder in $trabajo, removed when the script ends. The copies the
# measured transfers keep go there too, never into the home of whoever runs
# the benchmark.
crear_trabajo() {
  trabajo="$(mktemp -d)"
  trap 'rm -rf "$trabajo"' EXIT
  export XDG_DATA_HOME="$trabajo/datos"
}

# Milliseconds of the fastest of three runs of a command; a run that fails
# still counts its time.
mejor_de_tres_ms() {
  local mejor="" inicio fin t
  for _ in 1 2 3; do
    inicio=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    fin=$(date +%s%N)
    t=$(( (fin - inicio) / 1000000 ))
    if [ -z "$mejor" ] || [ "$t" -lt "$mejor" ]; then mejor="$t"; fi
  done
  echo "$mejor"
}

# Peak resident memory of one run of a command, in KB (needs $trabajo).
pico_memoria_kb() {
  /usr/bin/time -f '%M' -o "$trabajo/memoria" "$@" >/dev/null 2>&1
  tail -1 "$trabajo/memoria"
}

# One run of a command: "cpu_seconds peak_KB", the user + system time and the
# largest resident size the system accounts to the finished process (to the
# microsecond, where /usr/bin/time gives hundredths). Fails when it fails.
cpu_y_memoria() {
  python3 -c '
import os, subprocess, sys
proceso = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
_, estado, uso = os.wait4(proceso.pid, 0)
if os.waitstatus_to_exitcode(estado) != 0:
    sys.exit("falló: " + " ".join(sys.argv[1:]))
print("%.6f %d" % (uso.ru_utime + uso.ru_stime, uso.ru_maxrss))
' "$@"
}
