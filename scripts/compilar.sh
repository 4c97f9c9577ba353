#!/usr/bin/env bash
# Configures and builds with the preset "default": into build/, or into the
# folder given as $1, with extra CMake options after it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
build="${1:-$root/build}"
shift || true
cmake --preset default -B "$build" "$@" >/dev/null
cmake --build "$build" -j2
