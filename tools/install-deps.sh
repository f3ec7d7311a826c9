#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Tarvis needs. Idempotent:
# asks apt only when something is missing, and runs `apt-get update` first then.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev
  libexpat1-dev expat
  libsqlite3-dev sqlite3
  qt6-base-dev
  xvfb xauth xdotool x11-utils
  dbus-daemon at-spi2-core gir1.2-atspi-2.0 python3-gi
  libcurl4-openssl-dev
  clang-format
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
