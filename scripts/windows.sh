#!/usr/bin/env bash
# The Windows build: cross-compiles Pontexa for 32-bit Windows with Debian's
# MinGW-w64 (preset "windows", build-windows/), runs the Windows test suite
# under Wine (its 32-bit loader, wine32) in a scratch prefix and leaves the
# executables in build-windows/, with the distribution
# Pontexa-<version>-win32.zip and its installer Pontexa-<version>-instalar.exe,
# both tried under Wine.
#
#   scripts/windows.sh              every stage, in order
#   scripts/windows.sh ETAPA...     only those stages (see ETAPAS below)
#
# pugixml (from Debian's source package) and GoogleTest (from the sources of
# Debian's googletest package) are built for 32-bit Windows once into
# build-windows/deps-i686/prefix, or $PONTEXA_WINDOWS_DEPS/prefix; later runs
# skip them (after checking that they are 32-bit libraries). libxxhash's
# header, which the build uses alone, is copied there from Debian's
# libxxhash-dev. SHA-256 comes from Windows itself (CNG), nothing to build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-windows"
deps="${PONTEXA_WINDOWS_DEPS:-$build/deps-i686}"
prefix="$deps/prefix"
mingw=i686-w64-mingw32
export PONTEXA_WINDOWS_PREFIX="$prefix"

# Stages run by default, in this order. A new stage is a function named
# etapa_NAME plus its name here.
ETAPAS=(paquetes pugixml json googletest xxhash wine compilar pruebas comparar carrera distribucion distribucion_wine)

log() { echo "== windows: $*"; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

apt_install() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  log "instalando ${missing[*]}"
  as_root apt-get update -qq -o DPkg::Lock::Timeout=600
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout=600 "${missing[@]}" >/dev/null
}

# The generic CMake call for a dependency built for Windows into $prefix.
cmake_windows() {
  local source="$1" binary="$2"
  shift 2
  cmake -S "$source" -B "$binary" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-i686.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >/dev/null
  cmake --build "$binary" -j2 >/dev/null
  cmake --install "$binary" >/dev/null
}

etapa_paquetes() {
  "$root/scripts/instalar-dependencias.sh"
  # wine32, which runs the 32-bit programs (also in a 64-bit prefix), comes
  # from Debian's i386 architecture.
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    log "añadiendo la arquitectura i386 (para wine32)"
    as_root dpkg --add-architecture i386
  fi
  # The icon is drawn by rsvg-convert and gathered by icoutils' icotool;
  # python3-pefile reads the resources back in the tests.
  apt_install g++-mingw-w64-i686-posix binutils-mingw-w64-i686 wine32:i386 wine64 wine dpkg-dev googletest \
    cmake ninja-build nsis fp-utils python3 python3-pefile librsvg2-bin icoutils file
}

# Debian's own pugixml sources, through a deb-src entry made from the
# machine's Debian sources list (same mirrors and suites).
deb_src_entry() {
  local list=/etc/apt/sources.list.d/debian.sources
  local extra=/etc/apt/sources.list.d/pontexa-deb-src.sources
  [ -f "$extra" ] && return 0
  if [ -f "$list" ]; then
    sed -e 's/^Types:.*/Types: deb-src/' "$list" | as_root tee "$extra" >/dev/null
  elif [ -f /etc/apt/sources.list ]; then
    sed -n -e 's/^deb /deb-src /p' /etc/apt/sources.list | as_root tee "${extra%.sources}.list" >/dev/null
  fi
  as_root apt-get update -qq -o DPkg::Lock::Timeout=600
}

# A prefix made for another architecture (the 64-bit one of earlier builds)
# would only fail at link time, far from the cause: say so here.
comprobar_arquitectura() {
  local biblioteca="$1" formato
  formato="$("$mingw-objdump" -a "$biblioteca" 2>/dev/null | sed -n 's/.*file format //p' | sort -u || true)"
  if [ "$formato" != "pe-i386" ]; then
    echo "windows.sh: $biblioteca no es de 32 bits (formato ${formato:-desconocido})." >&2
    echo "  PONTEXA_WINDOWS_DEPS=$deps tiene bibliotecas de otra arquitectura; use otra carpeta" >&2
    echo "  (sin PONTEXA_WINDOWS_DEPS se compilan en build-windows/deps-i686)." >&2
    exit 1
  fi
}

etapa_pugixml() {
  if [ -f "$prefix/lib/cmake/pugixml/pugixml-config.cmake" ]; then
    comprobar_arquitectura "$prefix/lib/libpugixml.a"
    log "pugixml para Windows (32 bits) ya compilado"
    return 0
  fi
  local sources="$deps/src"
  mkdir -p "$sources"
  if ! ls -d "$sources"/pugixml-*/ >/dev/null 2>&1; then
    deb_src_entry
    log "apt-get source pugixml"
    (cd "$sources" && apt-get source -qq pugixml >/dev/null 2>&1)
  fi
  local source
  source="$(ls -d "$sources"/pugixml-*/ | head -n 1)"
  log "compilando pugixml para Windows, 32 bits ($source)"
  cmake_windows "$source" "$deps/build-pugixml" -DBUILD_SHARED_LIBS=OFF -DPUGIXML_BUILD_TESTS=OFF
}

# nlohmann-json is headers only: Debian's package, installed for the host,
# serves the Windows build as it is, from the prefix that build looks in.
etapa_json() {
  if [ -f "$prefix/share/cmake/nlohmann_json/nlohmann_jsonConfig.cmake" ]; then
    log "nlohmann-json para Windows ya está en $prefix"
    return 0
  fi
  mkdir -p "$prefix/include" "$prefix/share/cmake"
  cp -r /usr/include/nlohmann "$prefix/include/"
  cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
}

etapa_googletest() {
  if [ -f "$prefix/lib/cmake/GTest/GTestConfig.cmake" ]; then
    comprobar_arquitectura "$prefix/lib/libgtest.a"
    log "GoogleTest para Windows (32 bits) ya compilado"
    return 0
  fi
  log "compilando GoogleTest para Windows, 32 bits (/usr/src/googletest)"
  cmake_windows /usr/src/googletest "$deps/build-googletest" -DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=OFF
}

# XXH64 is compiled from libxxhash's header alone (XXH_INLINE_ALL): the one
# of Debian's libxxhash-dev (installed by the stage paquetes), copied into
# the prefix, where the cross build looks for headers.
etapa_xxhash() {
  local header
  header="$(dpkg -L libxxhash-dev 2>/dev/null | grep '/xxhash\.h$' | head -n 1 || true)"
  [ -n "$header" ] || fallo "falta xxhash.h: instale libxxhash-dev (etapa paquetes)"
  mkdir -p "$prefix/include"
  if cmp -s "$header" "$prefix/include/xxhash.h"; then
    log "xxhash.h de libxxhash-dev ya en $prefix/include"
    return 0
  fi
  cp "$header" "$prefix/include/xxhash.h"
  log "xxhash.h de libxxhash-dev ($(dpkg-query -W -f='${Version}' libxxhash-dev)) copiado en $prefix/include"
}

# A scratch Wine prefix of our own; its wineserver stays up for the whole run
# so each test program starts in about a second.
# Wine maps file names through the Unix locale's character set: a caller
# without a UTF-8 one (LANG unset, C, or a locale not generated) would see
# every accented name fail. C.UTF-8 always exists.
wine_env() {
  export WINEPREFIX="$build/wine"
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  export WINEDEBUG=-all
  export WINEARCH=win64
  export LC_ALL=C.UTF-8
  unset LANGUAGE
}

# Wine's 32-bit loader (Debian's wine32).
wine_loader() {
  if [ -x /usr/lib/wine/wine ]; then echo /usr/lib/wine/wine; else command -v wine; fi
}

stop_wineserver() { wineserver -k 2>/dev/null || true; }

etapa_wine() {
  wine_env
  # A prefix made before wine32 was installed has no 32-bit half.
  if [ -f "$WINEPREFIX/system.reg" ] && [ ! -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]; then
    log "el prefijo $WINEPREFIX no ejecuta programas de 32 bits: se crea de nuevo"
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
  fi
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    log "creando el prefijo de Wine $WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    wineserver -w  # the prefix is complete once its first programs end
  fi
  # A persistent server, and Wine's own services started now, with no output
  # of ours: started by the first test they would keep its output pipe open,
  # and ctest would wait for them.
  wineserver -p >/dev/null 2>&1 </dev/null || true
  trap stop_wineserver EXIT
  "$(wine_loader)" cmd /c exit >/dev/null 2>&1 </dev/null || true
  # The test builds' prefix for the docked dialog (tests/app/win32) gets the
  # same check.
  if [ -f "$WINEPREFIX-dialogo/system.reg" ] && [ ! -f "$WINEPREFIX-dialogo/drive_c/windows/syswow64/kernel32.dll" ]; then
    rm -rf "$WINEPREFIX-dialogo"
  fi
}

etapa_compilar() {
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
  local launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake --preset windows "${launcher[@]}" >/dev/null
  cmake --build --preset windows
  log "$(ls "$build"/cli/*.exe "$build"/app/*.exe 2>/dev/null | tr '\n' ' ')"
  cp -f "$build/cli/pontexa-cli.exe" "$build/"
  if [ -f "$build/app/Pontexa.exe" ]; then cp -f "$build/app/Pontexa.exe" "$build/"; fi
}

etapa_pruebas() {
  wine_env
  ctest --preset windows
}

version() { sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt"; }

# Pontexa-<version>-win32.zip (one folder of that name) and
# Pontexa-<version>-instalar.exe: Pontexa.exe (the dialog), pontexa-cli.exe,
# the help SAGA.chm, its pages in ayuda\ (for the browser) and LÉAME.txt.
etapa_distribucion() {
  local v carpeta nombre
  v="$(version)"
  nombre="Pontexa-$v-win32"
  carpeta="$build/distribucion/$nombre"
  rm -rf "$build/distribucion"
  mkdir -p "$carpeta/ayuda"
  cp "$build/app/Pontexa.exe" "$build/cli/pontexa-cli.exe" "$build/ayuda/SAGA.chm" "$carpeta/"
  cp "$build/app/ayuda/"* "$carpeta/ayuda/"
  "$mingw-strip" "$carpeta"/*.exe
  # UTF-8 with a byte-order mark and CRLF: every Notepad shows its accents
  # right, whatever the system's code page (Windows-1252 would not survive a
  # system in another language).
  { printf '\xef\xbb\xbf'; sed -e "s/@VERSION@/$v/g" -e 's/$/\r/' "$root/packaging/windows/LEAME.txt"; } \
    >"$carpeta/LÉAME.txt"
  # Python's zip marks the UTF-8 names (LÉAME.txt) as such, which Windows'
  # own unzip reads.
  python3 - "$build/distribucion" "$nombre" "$build/$nombre.zip" <<'PY'
import os, sys, zipfile
base, folder, out = sys.argv[1:]
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    for parent, _, names in sorted(os.walk(os.path.join(base, folder))):
        for name in sorted(names):
            path = os.path.join(parent, name)
            z.write(path, os.path.relpath(path, base).replace(os.sep, "/"))
PY
  local ayuda="$build/distribucion/ayuda.nsh" pagina
  {
    echo '!macro AYUDA_INSTALAR'
    for pagina in "$carpeta/ayuda"/*; do echo "  File \"$pagina\""; done
    echo '!macroend'
  } >"$ayuda"
  local desinstalador="$build/distribucion/Desinstalar Pontexa.exe"
  cp "$build/packaging/Desinstalar Pontexa.exe" "$desinstalador"
  "$mingw-strip" "$desinstalador"
  makensis -V2 -DVERSION="$v" -DORIGEN="$carpeta" -DICONO="$build/recursos/pontexa.ico" \
    -DDESINSTALADOR_EXE="$desinstalador" -DAYUDA_NSH="$ayuda" -DSALIDA="$build/Pontexa-$v-instalar.exe" \
    "$root/packaging/windows/pontexa.nsi"
  log "$(cd "$build" && ls -l "$nombre.zip" "Pontexa-$v-instalar.exe" | awk '{print $NF, $5}' | tr '\n' ' ')"
}

fallo() {
  echo "windows.sh: $*" >&2
  exit 1
}

# One value of the uninstall entry, from the 32-bit view of HKLM (installed
# for every user) or from HKCU (for one).
valor_registro() {
  local clave='Software\Microsoft\Windows\CurrentVersion\Uninstall\Pontexa' raiz
  for raiz in HKLM HKCU; do
    if wine reg query "$raiz\\$clave" /v "$1" /reg:32 >/dev/null 2>&1; then
      wine reg query "$raiz\\$clave" /v "$1" /reg:32 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
      return 0
    fi
  done
  return 1
}

hay_entrada_de_desinstalacion() {
  local clave='Software\Microsoft\Windows\CurrentVersion\Uninstall\Pontexa'
  wine reg query "HKLM\\$clave" /reg:32 >/dev/null 2>&1 || wine reg query "HKCU\\$clave" /reg:32 >/dev/null 2>&1
}

# A Start-menu shortcut by its name ("Pontexa.lnk" by default).
acceso_del_menu() { find "$WINEPREFIX/drive_c" -path "*/Start Menu/Programs/${1:-Pontexa.lnk}" 2>/dev/null; }

etapa_distribucion_wine() {
  wine_env
  local v prueba cli drive nombre
  v="$(version)"
  nombre="Pontexa-$v-win32"
  drive="$WINEPREFIX/drive_c"
  prueba="$(mktemp -d "${TMPDIR:-/tmp}/pontexa-distribucion.XXXXXX")"
  log "zip: descomprimir y ejecutar pontexa-cli.exe desde su carpeta"
  python3 -m zipfile -e "$build/$nombre.zip" "$prueba"
  cli="$prueba/$nombre/pontexa-cli.exe"
  for archivo in Pontexa.exe pontexa-cli.exe SAGA.chm LÉAME.txt ayuda/index.htm; do
    [ -f "$prueba/$nombre/$archivo" ] || fallo "falta $archivo en el zip"
  done
  # Both programs 32-bit, as Mirvane is.
  for archivo in Pontexa.exe pontexa-cli.exe; do
    file -b "$prueba/$nombre/$archivo" | grep -q '^PE32 executable.*Intel 80386' ||
      fallo "$archivo no es un programa de 32 bits: $(file -b "$prueba/$nombre/$archivo")"
  done
  [ "$(wine "$cli" --version | tr -d '\r')" = "pontexa-cli $v" ] || fallo "pontexa-cli.exe --version no da $v"
  mkdir -p "$prueba/QORDA"
  cp "$root/ejemplos/saga/instituto.xml" "$prueba/"
  wine "$cli" exportar "$prueba/instituto.xml" --carpeta "$prueba/QORDA" | tr -d '\r' | tail -n 1 |
    grep -qx "Proceso finalizado"
  [ -f "$prueba/QORDA/ASIGT.DBF" ]

  # /D takes no quotes, and Wine quotes an argument with blanks: a name without.
  log "instalador: /S /D=C:\\MirvanePrueba, luego el desinstalador /S"
  local destino="$drive/MirvanePrueba"
  rm -rf "$destino"
  mkdir -p "$destino/ayuda"
  # Mirvane's own files, which the uninstaller must leave, one of them in a
  # help folder of the same name as Pontexa's.
  printf '[Transformadores]\r\nTransformado=0\r\n' >"$destino/Mirvane.ini"
  printf 'MZ' >"$destino/Mirvane.exe"
  printf '<html></html>' >"$destino/ayuda/mirvane.htm"
  # Each run returns when the program has finished: what it did is checked
  # at once, without waiting.
  wine "$build/Pontexa-$v-instalar.exe" /S '/D=C:\MirvanePrueba'
  local instalados=(Pontexa.exe pontexa-cli.exe SAGA.chm LÉAME.txt "Desinstalar Pontexa.exe")
  local pagina
  for pagina in "$build/distribucion/$nombre/ayuda"/*; do instalados+=("ayuda/$(basename "$pagina")"); done
  for archivo in "${instalados[@]}"; do
    [ -f "$destino/$archivo" ] || fallo "el instalador no ha puesto $archivo"
  done
  cmp "$destino/SAGA.chm" "$build/ayuda/SAGA.chm"
  cmp "$destino/Pontexa.exe" "$build/distribucion/$nombre/Pontexa.exe"
  wine "$destino/pontexa-cli.exe" --help >/dev/null

  log "instalador: accesos «Pontexa» y «Pontexa - Datos anteriores» del menú Inicio y entrada de desinstalación"
  local acceso nombre_acceso argumentos
  for nombre_acceso in "Pontexa.lnk" "Pontexa - Datos anteriores.lnk"; do
    acceso="$(acceso_del_menu "$nombre_acceso")"
    [ -n "$acceso" ] || fallo "el instalador no ha creado el acceso $nombre_acceso del menú Inicio"
    # The dialog by hand has no arguments; the way back opens only its window.
    argumentos=""
    [ "$nombre_acceso" = "Pontexa.lnk" ] || argumentos="--datos-anteriores"
    python3 - "$acceso" "$argumentos" <<'PY' || fallo "el acceso $nombre_acceso no abre C:\\MirvanePrueba\\Pontexa.exe ${argumentos}"
import sys
data = open(sys.argv[1], "rb").read()
target = "C:\\MirvanePrueba\\Pontexa.exe"
def holds(text):
    return text.encode("utf-16-le") in data or text.encode("ascii") in data
# The dialog's shortcut passes nothing; the way back's, its one word.
wanted = sys.argv[2]
sys.exit(0 if holds(target) and holds("--datos-anteriores") == bool(wanted) else 1)
PY
  done
  [ "$(valor_registro DisplayName)" = "Pontexa" ] || fallo "la entrada de desinstalación no se llama Pontexa"
  [ "$(valor_registro DisplayVersion)" = "$v" ] || fallo "la entrada de desinstalación no da la versión $v"
  [ "$(valor_registro Publisher)" = "Equipo de Pontexa" ] || fallo "la entrada de desinstalación no da el editor"
  [ "$(valor_registro DisplayIcon)" = 'C:\MirvanePrueba\Pontexa.exe,0' ] ||
    fallo "la entrada de desinstalación no da el icono: $(valor_registro DisplayIcon)"
  [ "$(valor_registro QuietUninstallString)" = '"C:\MirvanePrueba\Desinstalar Pontexa.exe" /S' ] ||
    fallo "la entrada de desinstalación no da la orden silenciosa"
  local kib
  kib="$(($(valor_registro EstimatedSize)))"
  local bytes
  bytes="$(cat "$destino/Pontexa.exe" "$destino/pontexa-cli.exe" "$destino/SAGA.chm" | wc -c)"
  ((kib >= bytes / 1024)) || fallo "la entrada de desinstalación da $kib KiB, menos que los programas ($bytes bytes)"

  wine "$destino/Desinstalar Pontexa.exe" /S
  for archivo in "${instalados[@]}"; do
    [ ! -e "$destino/$archivo" ] || fallo "el desinstalador ha terminado y deja $archivo"
  done
  [ -z "$(acceso_del_menu)" ] || fallo "el desinstalador deja el acceso del menú Inicio"
  [ -z "$(acceso_del_menu "Pontexa - Datos anteriores.lnk")" ] ||
    fallo "el desinstalador deja el acceso «Pontexa - Datos anteriores» del menú Inicio"
  ! hay_entrada_de_desinstalacion || fallo "el desinstalador deja su entrada en el registro"
  [ -f "$destino/Mirvane.ini" ] && [ -f "$destino/Mirvane.exe" ] && [ -f "$destino/ayuda/mirvane.htm" ] ||
    fallo "el desinstalador ha borrado archivos de Mirvane"
  rm -rf "$destino" "$prueba"

  # As a person goes through it, on an X server of its own: the warning for
  # a folder without Mirvane, and "Abrir Pontexa ahora" on the finish page
  # (tests/app/win32/instalador_test.cpp; its pictures beside the test).
  log "instalador con sus ventanas: aviso sin Mirvane, «Abrir Pontexa ahora»"
  local salida
  if ! salida="$(PONTEXA_INSTALADOR="$build/Pontexa-$v-instalar.exe" "$root/tests/app/win32/con_xvfb.sh" \
    "$(wine_loader)" "$build/tests/app/win32/pontexa_app_win32_tests.exe" --gtest_filter='Instalador.*' 2>&1)" ||
    ! grep -q '^\[  PASSED  \] 2 tests' <<<"$salida"; then
    echo "$salida" >&2
    fallo "el instalador, con sus ventanas, no avisa o no abre Pontexa como debe"
  fi
  log "distribución probada: $nombre.zip y Pontexa-$v-instalar.exe"
}

# The Linux build's programs the comparison needs, in build/ (as
# scripts/pruebas.sh configures it).
linux_build() {
  local linux="$root/build"
  if [ ! -f "$linux/build.ninja" ]; then
    (cd "$root" && cmake --preset default >/dev/null)
  fi
  cmake --build "$linux" -j2 --target pontexa-cli generar-saga pontexa_bench_import_generar >/dev/null
}

# Same bytes, but for the date of the last update (bytes 1..3 of a table).
same_bytes() {
  local a="$1" b="$2"
  case "$a" in
    *.DBF) cmp -s -n 1 "$a" "$b" && cmp -s -i 4 "$a" "$b" ;;
    *) cmp -s "$a" "$b" ;;
  esac
}

# Runs one direction with the Linux and the Windows pontexa-cli on copies of
# the same inputs and compares every file they leave.
compare_run() {
  local name="$1" direction="$2" input="$3" tables="$4" work="$5"
  local side file failed=0
  for side in linux windows; do
    mkdir -p "$work/$name-$side"
    cp "$input" "$work/$name-$side/saga.xml"
    mkdir -p "$work/$name-$side/QORDA"
    if [ -n "$tables" ]; then cp "$tables"/*.DBF "$work/$name-$side/QORDA/"; fi
  done
  "$root/build/cli/pontexa-cli" "$direction" "$work/$name-linux/saga.xml" --carpeta "$work/$name-linux/QORDA" >/dev/null
  "$(wine_loader)" "$build/pontexa-cli.exe" "$direction" "$work/$name-windows/saga.xml" \
    --carpeta "$work/$name-windows/QORDA" >/dev/null
  for file in saga.xml $(cd "$work/$name-linux/QORDA" && ls); do
    [ "$file" = saga.xml ] || file="QORDA/$file"
    if ! same_bytes "$work/$name-linux/$file" "$work/$name-windows/$file"; then
      echo "windows.sh: $name: $file difiere entre Linux y Windows" >&2
      failed=1
    fi
  done
  [ -z "$(cd "$work/$name-windows/QORDA" && ls -A | grep -v -x -F -f <(cd "$work/$name-linux/QORDA" && ls -A))" ] || {
    echo "windows.sh: $name: Windows deja archivos de más en QORDA" >&2
    failed=1
  }
  ((failed == 0)) && log "$name: mismos bytes en Linux y Windows ($(ls "$work/$name-linux/QORDA" | wc -l) tablas y el archivo de SAGA)"
  return "$failed"
}

# The tables and the SAGA file the Windows build writes are the Linux
# build's, byte for byte: the sample school both ways, a generated district
# file exported, a generated district case imported.
etapa_comparar() {
  linux_build
  local work
  work="$(mktemp -d "${TMPDIR:-/tmp}/pontexa-comparar.XXXXXX")"
  local failed=0
  compare_run instituto-exportar exportar "$root/ejemplos/saga/instituto.xml" "" "$work" || failed=1
  mkdir -p "$work/instituto-tablas"
  cp "$work/instituto-exportar-linux/QORDA"/*.DBF "$work/instituto-tablas/"
  cp "$root/ejemplos/qorda"/*.DBF "$work/instituto-tablas/"  # Mirvane's part
  compare_run instituto-importar importar "$root/ejemplos/saga/instituto.xml" "$work/instituto-tablas" "$work" || failed=1
  "$root/build/bench/export/generar-saga" 10 "$work/distrito.xml"
  compare_run distrito-exportar exportar "$work/distrito.xml" "" "$work" || failed=1
  "$root/build/bench/import/pontexa_bench_import_generar" "$work/caso" 20000 >/dev/null
  compare_run distrito-importar importar "$work/caso/saga.xml" "$work/caso/qorda" "$work" || failed=1
  if ((failed)); then
    echo "windows.sh: las salidas difieren; quedan en $work" >&2
    return 1
  fi
  rm -rf "$work"
}

# The Linux and the Windows pontexa-cli on one exchange folder, and on one
# SAGA file, at once: the Linux hardening suite's CarreraLinuxWine cases,
# which start both builds (PONTEXA_RONDAS=n for more than 20 rounds).
etapa_carrera() {
  [ -f "$root/build/build.ninja" ] || (cd "$root" && cmake --preset default >/dev/null)
  cmake --build "$root/build" -j2 --target pontexa_hardening_tests pontexa-cli >/dev/null
  PONTEXA_CLI_WINDOWS="$build/pontexa-cli.exe" PONTEXA_WINE="$(wine_loader)" \
    "$root/build/tests/hardening/pontexa_hardening_tests" --gtest_filter='CarreraLinuxWine.*' --gtest_brief=1
}

main() {
  local etapas=("$@")
  ((${#etapas[@]})) || etapas=("${ETAPAS[@]}")
  local start=$SECONDS etapa
  for etapa in "${etapas[@]}"; do
    declare -F "etapa_$etapa" >/dev/null || { echo "windows.sh: etapa desconocida: $etapa" >&2; exit 2; }
    # Stages that run Windows programs need the prefix and its server.
    case "$etapa" in pruebas|comparar*|carrera|distribucion_wine) [[ " ${etapas[*]} " == *" wine "* ]] || etapa_wine ;; esac
    local t=$SECONDS
    "etapa_$etapa"
    log "etapa $etapa: $((SECONDS - t)) s"
  done
  log "total: $((SECONDS - start)) s"
}

main "$@"
