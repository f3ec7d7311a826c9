#!/usr/bin/env bash
# Sets up, builds and starts Tarvis, a desktop program: without a graphical session it stops
# before anything is installed or built.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TARVIS_BUILD_DIR:-$root/build}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Tarvis is a desktop program and needs a graphical session (neither DISPLAY nor WAYLAND_DISPLAY is set); to try it on a virtual screen: xvfb-run -a bash $0 (Debian packages xvfb and xauth)" >&2
  exit 1
fi
bash "$root/tools/install-deps.sh"
# The program and its first site table only: the tests and benchmarks are test.sh's to build.
bash "$root/tools/build.sh" tarvis first_sites
exec "$build/app/tarvis"
