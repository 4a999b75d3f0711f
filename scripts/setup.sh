#!/usr/bin/env bash
# Installs what Velmora needs to build and test on Debian 12.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
PACKAGES=(
  g++ cmake ninja-build pkg-config git python3
  nlohmann-json3-dev libcli11-dev libfmt-dev libsqlite3-dev libzip-dev libpugixml-dev
  libcurl4-openssl-dev libcpp-httplib-dev libsodium-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libgl1-mesa-dev libgl1-mesa-dri libstb-dev xvfb xauth
  fonts-dejavu-core fonts-noto-core fonts-noto-cjk
  libboost-dev
  libpqxx-dev postgresql-15 haproxy
  redis-server chromium
  libespeak-ng-dev sox
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
# Node and npm for the npm socket.io server the tests start (any Node 18 or later will do).
if ! command -v npm >/dev/null 2>&1; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends nodejs npm
fi
# Their npm packages, from the lock files (again only when a lock file changed).
root=$(cd "$(dirname "$0")/.." && pwd)
for dir in tests/platform/socketio_server server/collab tests/server/teacher_page; do
  if [ ! "$root/$dir/node_modules/.package-lock.json" -nt "$root/$dir/package-lock.json" ]; then
    (cd "$root/$dir" && npm ci --no-audit --no-fund --loglevel=error)
  fi
done
