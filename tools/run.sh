#!/usr/bin/env bash
# Sets up, builds and starts Tarvis.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TARVIS_BUILD_DIR:-$root/build}
bash "$root/tools/install-deps.sh"
bash "$root/tools/build.sh"
exec "$build/app/tarvis"
