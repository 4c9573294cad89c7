#!/usr/bin/env bash
# Checks that every C++ source of the tree is formatted by .clang-format.
#   check_format.sh [--fix] [source root]
set -euo pipefail
FIX=""
if [ "${1:-}" = "--fix" ]; then
  FIX=1
  shift
fi
ROOT="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$ROOT"
CF="$(command -v clang-format || command -v clang-format-14 || true)"
[ -n "$CF" ] || { echo "check_format: clang-format not installed" >&2; exit 2; }

mapfile -t files < <(find app host tests bench cmake -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
if [ -n "$FIX" ]; then
  "$CF" -i "${files[@]}"
  exit 0
fi
# One clang-format run per batch of files: starting it once per file cost
# most of the check's time.
jobs="$(nproc 2>/dev/null || echo 2)"
# Each batch reports its own exit status: unformatted files make clang-format
# exit 1 and name themselves; any other failure (a crash, a kill, a broken
# .clang-format) must fail the check rather than pass as "formatted".
batch='out="$("$0" --dry-run --Werror "$@" 2>&1)"; rc=$?; printf "%s\n" "$out"
if [ "$rc" -ne 0 ] && ! printf "%s\n" "$out" | grep -q clang-format-violations; then
  echo "check_format: clang-format failed (exit $rc)"
elif [ "$rc" -gt 1 ]; then
  echo "check_format: clang-format failed (exit $rc)"
fi
exit 0'
status=0
report="$(printf '%s\0' "${files[@]}" | xargs -0 -n 64 -P "$jobs" bash -c "$batch" "$CF" 2>&1)" || status=$?
if [ "$status" -ne 0 ]; then
  report+=$'\n'"check_format: clang-format failed (xargs exit $status)"
fi
mapfile -t bad < <(printf '%s\n' "$report" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*clang-format-violations.*/\1/p' | sort -u)
if [ "${#bad[@]}" -ne 0 ] || printf '%s\n' "$report" | grep -q 'error:\|^check_format: clang-format failed'; then
  for f in "${bad[@]}"; do
    echo "not formatted: $f"
  done
  printf '%s\n' "$report" | grep 'error:\|^check_format: clang-format failed' | grep -v 'clang-format-violations' || true
  echo "check_format: run scripts/check_format.sh --fix" >&2
  exit 1
fi
echo "check_format: ${#files[@]} files formatted"
