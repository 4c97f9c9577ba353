#!/usr/bin/env bash
# Builds the Debian package build/pontexa_<version>_<arch>.deb and tries it:
# unpacks it into a scratch root, runs the installed pontexa-cli (its version,
# which must be the package's, then the export of the sample school into a
# scratch exchange folder, read back with dbfdump), renders the installed
# manual pages, validates the desktop entry and has lintian check the package
# (errors fail, warnings are shown).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"

if [ ! -f "$build/CMakeCache.txt" ]; then
  (cd "$root" && cmake --preset default -B "$build" >/dev/null)
fi
cmake --build "$build" -j2 --target pontexa pontexa-cli pontexa_ayuda pontexa_cli_manual pontexa_paquete_documentos
(cd "$build" && cpack -G DEB >/dev/null)
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
deb="$build/pontexa_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "No se ha generado $deb" >&2; exit 1; }
echo "== $deb"
dpkg-deb -f "$deb" Package Version Architecture Depends

scratch="$(mktemp -d "${TMPDIR:-/tmp}/pontexa-paquete.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
dpkg -x "$deb" "$scratch/raiz"
for archivo in usr/bin/pontexa usr/bin/pontexa-cli usr/share/pontexa/SAGA.chm usr/share/pontexa/ayuda/index.htm \
               usr/share/man/man1/pontexa-cli.1.gz usr/share/man/man1/pontexa.1.gz \
               usr/share/applications/pontexa.desktop usr/share/icons/hicolor/scalable/apps/pontexa.svg \
               usr/share/doc/pontexa/copyright usr/share/doc/pontexa/changelog.gz usr/share/doc/pontexa/README.md; do
  [ -f "$scratch/raiz/$archivo" ] || { echo "Falta $archivo en el paquete" >&2; exit 1; }
done

cli="$scratch/raiz/usr/bin/pontexa-cli"
echo "== pontexa-cli --version (instalado)"
instalada="$("$cli" --version)"
echo "$instalada"
[ "$instalada" = "pontexa-cli $version" ] || { echo "El pontexa-cli instalado no dice su versión $version" >&2; exit 1; }

echo "== pontexa-cli exportar instituto.xml (instalado)"
mkdir -p "$scratch/QORDA"
cp "$root/ejemplos/saga/instituto.xml" "$scratch/instituto.xml"
"$cli" exportar "$scratch/instituto.xml" --carpeta "$scratch/QORDA" | tail -n 1 | grep -qx "Proceso finalizado"
for table in ASIGNOMT PROFT AULAT GRUPOST ASIGT DIASHORAST; do
  dbfdump "$scratch/QORDA/$table.DBF" >/dev/null
done
[ "$(dbfdump "$scratch/QORDA/PROFT.DBF" | wc -l)" -gt 1 ] || { echo "PROFT.DBF vacía" >&2; exit 1; }

echo "== páginas de manual instaladas"
for pagina in pontexa-cli pontexa; do
  avisos="$(zcat "$scratch/raiz/usr/share/man/man1/$pagina.1.gz" | groff -man -ww -z 2>&1)"
  [ -z "$avisos" ] || { echo "$pagina.1: $avisos" >&2; exit 1; }
done

entrada="$scratch/raiz/usr/share/applications/pontexa.desktop"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entrada"
fi
# "Datos anteriores", the way back, is an action of the menu's entry.
grep -qx 'Actions=datos-anteriores;' "$entrada" && grep -qx 'Exec=pontexa --datos-anteriores' "$entrada" ||
  { echo "La entrada del escritorio no tiene la acción «Datos anteriores»" >&2; exit 1; }

echo "== lintian"
informe="$(lintian --tag-display-limit 0 "$deb" 2>/dev/null || true)"
[ -z "$informe" ] || echo "$informe"
if grep -q '^E:' <<<"$informe"; then
  echo "lintian informa de errores" >&2
  exit 1
fi
echo "Paquete correcto: $deb"
