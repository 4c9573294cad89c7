#!/usr/bin/env bash
# Installs what is missing, builds, starts a private MariaDB on loopback and runs every test.
set -euo pipefail
source "$(dirname "$0")/env.sh"
"$ROOT/scripts/deps.sh"

# --sanitize (or ZORVO_SANITIZE_RUN=1): AddressSanitizer and UndefinedBehaviorSanitizer in a
# build folder of its own; any finding stops the program that made it, so its test fails.
if [ "${1:-}" = --sanitize ]; then
  shift
  ZORVO_SANITIZE_RUN=1
fi
if [ "${ZORVO_SANITIZE_RUN:-}" = 1 ]; then
  BUILD_DIR="${SANITIZE_BUILD_DIR:-$ROOT/build-sanitize}"
  export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
  export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0}"
  configure_and_build -DZORVO_SANITIZE="address;undefined"
else
  configure_and_build
fi

# The tests' files and the private server live in memory when the machine has
# room there: their syncs to disk made the run several times slower, and a
# killed test program or server loses nothing that a disk would have kept.
SCRATCH=""
if [ -d /dev/shm ] && [ -w /dev/shm ] \
  && [ "$(df -Pk /dev/shm 2>/dev/null | awk 'NR == 2 { print $4 }')" -ge $((4 * 1024 * 1024)) ] 2>/dev/null; then
  SCRATCH=/dev/shm
fi
RUNTIME="$(mktemp -d ${SCRATCH:+-p "$SCRATCH"})"
if [ -n "$SCRATCH" ]; then
  mkdir "$RUNTIME/tmp"
  export TMPDIR="$RUNTIME/tmp"
fi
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
