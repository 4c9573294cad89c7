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
bad=0
for f in "${files[@]}"; do
  if ! "$CF" "$f" | cmp -s - "$f"; then
    echo "not formatted: $f"
    bad=1
  fi
done
if [ "$bad" -ne 0 ]; then
  echo "check_format: run scripts/check_format.sh --fix" >&2
  exit 1
fi
echo "check_format: ${#files[@]} files formatted"
