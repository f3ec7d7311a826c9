#!/usr/bin/env bash
# Sets up, builds and starts Tarvis.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TARVIS_BUILD_DIR:-$root/build}
bash "$root/tools/install-deps.sh"
bash "$root/tools/build.sh"
if [ -x "$build/app/tarvis" ]; then
  exec "$build/app/tarvis"
fi
echo "Built the feed components and their tests; the reader application is not there yet."
