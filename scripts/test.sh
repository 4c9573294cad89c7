#!/usr/bin/env bash
# Installs what is missing, builds, starts a private MariaDB on loopback and runs every test.
set -euo pipefail
source "$(dirname "$0")/env.sh"
"$ROOT/scripts/deps.sh"
configure_and_build

RUNTIME="$(mktemp -d)"
chmod 700 "$RUNTIME"
export XDG_RUNTIME_DIR="$RUNTIME"
export QT_QPA_PLATFORM=offscreen

cleanup() {
  "$ROOT/scripts/mariadb.sh" stop "$RUNTIME/mariadb" || true
  rm -rf "$RUNTIME"
}
trap cleanup EXIT

if "$ROOT/scripts/mariadb.sh" start "$RUNTIME/mariadb"; then
  source "$RUNTIME/mariadb/env"
elif [ -n "${CI:-}" ]; then
  echo "test: MariaDB could not be started" >&2
  exit 1
else
  echo "test: MariaDB not started; the server tests will skip" >&2
fi

ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" "$@"
