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

# The server cases are part of the suite: without a server the run fails,
# unless ZORVO_SKIP_MYSQL=1 asks for them to be skipped.
if "$ROOT/scripts/mariadb.sh" start "$RUNTIME/mariadb"; then
  source "$RUNTIME/mariadb/env"
elif [ "${ZORVO_SKIP_MYSQL:-}" = 1 ]; then
  echo "test: MariaDB not started; the server tests skip (ZORVO_SKIP_MYSQL=1)" >&2
else
  echo "test: MariaDB could not be started (set ZORVO_SKIP_MYSQL=1 to skip the server tests)" >&2
  exit 1
fi

ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" "$@"
