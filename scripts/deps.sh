#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the benchmarks need.
# Runs apt-get update once, and only when something is missing.
set -euo pipefail

PACKAGES=(
  cmake ninja-build ccache g++ lld pkg-config clang-format
  qt6-base-dev qt6-httpserver-dev qt6-websockets-dev qt6-charts-dev qt6-svg-dev qt6-pdf-dev
  libqt6sql6-sqlite libqt6sql6-mysql libgl-dev libxkbcommon-dev
  qtkeychain-qt6-dev libssl-dev
  libxlsxwriter-dev libzint-dev zlib1g-dev
  libsqlite3-dev sqlite3
  libmariadb-dev
  libbenchmark-dev
  mariadb-server mariadb-client
  fonts-dejavu-core fonts-roboto fonts-roboto-unhinted fonts-material-design-icons-iconfont fonts-noto-color-emoji
  poppler-utils xvfb x11-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
