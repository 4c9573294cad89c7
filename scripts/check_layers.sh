#!/usr/bin/env bash
# Fails when the core includes a widget, print-support or screen header, when
# the database layer reaches up into helpers, repositories or services, or when
# a screen or widget includes the application's root (it asks AppNavigator).
# Usage: check_layers.sh <source root> <Qt include dir>
set -euo pipefail
ROOT="$1"
QT_INC="$2"
cd "$ROOT/app"

# Every folder of app/ is core but the screens, the widgets and the entry files.
core_dirs=()
for d in */; do
  d="${d%/}"
  case "$d" in screens | widgets) ;; *) core_dirs+=("$d") ;; esac
done

# The header names of the widget and print-support modules (QLabel, QPrinter, ...).
forbidden="$(
  for m in QtWidgets QtPrintSupport; do
    [ -d "$QT_INC/$m" ] && ls "$QT_INC/$m"
  done | grep -E '^Q[A-Za-z]+$' | sort -u | paste -sd '|' -
)"
[ -n "$forbidden" ] || { echo "check_layers: no Qt widget headers under $QT_INC" >&2; exit 2; }

fail=0
report() {
  echo "$1"
  fail=1
}

while IFS= read -r line; do
  report "core includes a widget header: $line"
done < <(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<((QtWidgets|QtPrintSupport)/[^>]*|($forbidden))>" \
  "${core_dirs[@]}" --include='*.h' --include='*.cpp' || true)

while IFS= read -r line; do
  report "core includes a screen header: $line"
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"(screens/|widgets/|my_app\.h|app_entry\.h)' \
  "${core_dirs[@]}" --include='*.h' --include='*.cpp' || true)

while IFS= read -r line; do
  report "the database layer reaches up: $line"
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"(helpers|repositories|services)/' \
  database --include='*.h' --include='*.cpp' || true)

while IFS= read -r line; do
  report "a screen includes the application root: $line"
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"(my_app\.h|app_entry\.h)"' \
  screens widgets --include='*.h' --include='*.cpp' || true)

if [ "$fail" -ne 0 ]; then
  exit 1
fi
echo "check_layers: ${#core_dirs[@]} core folders clean"
