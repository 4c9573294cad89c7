#!/usr/bin/env bash
# Builds (release with debug info) and runs the benchmarks.
set -euo pipefail
export BUILD_DIR="${BUILD_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build-bench}"
export BUILD_TYPE=RelWithDebInfo
source "$(dirname "$0")/env.sh"
"$ROOT/scripts/deps.sh"
configure_and_build -DZORVO_BENCH=ON
export QT_QPA_PLATFORM=offscreen
for b in "$BUILD_DIR"/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" "$@"
done
