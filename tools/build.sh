#!/usr/bin/env bash
# Configures and builds Tarvis into build/ (or $TARVIS_BUILD_DIR): the named targets, or
# everything when none is named.
#
#   build.sh [TARGET...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TARVIS_BUILD_DIR:-$root/build}
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi
cmake -S "$root" -B "$build" -DTARVIS_WERROR=$werror >/dev/null
targets=()
if [ $# -gt 0 ]; then targets=(--target "$@"); fi
cmake --build "$build" -j"$(nproc)" "${targets[@]}"
