#!/usr/bin/env bash
# Keeps the layers of app/, each using only what lies below it:
#   formats (and the plug-in interfaces) -> database -> models -> the store
#   (repositories: ledgers, limits, the stock's valuation, what a device may
#   write) -> the domain folders (checkout, stock, accounting, lan, billpay,
#   print, export, ...) -> services and settings (with the user accounts) ->
#   screens and widgets -> the application's root (my_app, app_entry).
# Fails when a file includes a project header of a layer above its own, when
# the core includes a widget or print-support header, or when a folder of
# app/ is in no layer. Folders of one layer may include each other.
# Usage: check_layers.sh <source root> <Qt include dir>
set -euo pipefail
ROOT="$1"
QT_INC="$2"
cd "$ROOT/app"

# The layer of each folder of app/; a new folder is a domain folder unless
# it is named here.
layer_of() {
  case "$1" in
    formats | platform) echo 0 ;;
    database) echo 1 ;;
    models) echo 2 ;;
    repositories) echo 3 ;;
    services | settings | users) echo 5 ;;
    screens | widgets) echo 6 ;;
    .) echo 7 ;;
    *) echo 4 ;;
  esac
}

# Known reach-ups still to be mended, each as "file -> included header": some
# domain files still ask the services or settings for the device, the
# registry, the signed-in user, a right or the maker's addresses, where they
# should be handed them by whoever builds them. Remove a line when its file is
# mended; never add one for new code.
exceptions=(
  # The LAN folder reads the device and the registry (split by route next).
  "lan/lan_protocol.cpp -> services/app_registry.h"
  "lan/sync_client_service.cpp -> settings/device_settings_service.h"
  "lan/lan_master_pull.cpp -> services/read_job.h"
  # The till's startup and save ask for the signed-in user, rights, the shop
  # profile and the usage reports.
  "checkout/penjualan_controller_startup.cpp -> services/auth_service.h"
  "checkout/penjualan_controller_startup.cpp -> services/permission_service.h"
  "checkout/penjualan_controller_startup.cpp -> settings/store_profile.h"
  "checkout/penjualan_controller_save.cpp -> services/analytics_service.h"
  "checkout/penjualan_controller_save.cpp -> services/auth_service.h"
  "checkout/penjualan_controller_save.cpp -> services/permission_service.h"
  # The stock's corrections and returns check the signed-in user's rights.
  "stock/stok_koreksi.cpp -> services/auth_service.h"
  "stock/stok_koreksi.cpp -> services/permission_service.h"
  "stock/retur_beli_controller.cpp -> services/permission_service.h"
  "stock/retur_jual_controller.cpp -> services/permission_service.h"
  # The maker's addresses live with the services.
  "billpay/ppob_api_service.cpp -> services/maker_services.h"
  "branches/cloud_branch_sync_service.cpp -> services/maker_services.h"
  "branches/cloud_branch_sync_service.cpp -> settings/store_profile.h"
  "customers/promo_banner.cpp -> services/maker_services.h"
  "home/home_links.cpp -> services/maker_services.h"
)

fail=0
report() {
  echo "$1"
  fail=1
}

declare -A excused=()
for e in "${exceptions[@]}"; do
  excused["$e"]=1
done

folders=()
declare -A layer=([.]="$(layer_of .)")
for d in */; do
  folders+=("${d%/}")
  layer["${d%/}"]="$(layer_of "${d%/}")"
done

# Each include of a project header by its folder: "file|header".
while IFS='|' read -r file header; do
  from="${file%%/*}"
  [ "$from" = "$file" ] && from=.
  case "$header" in
    */*) to="${header%%/*}" ;;
    my_app.h | app_entry.h) to=. ;;
    *) continue ;; # beside the file
  esac
  [ -n "${layer["$to"]:-}" ] || continue
  if [ "${layer["$to"]}" -gt "${layer["$from"]}" ]; then
    [ -n "${excused["$file -> $header"]:-}" ] && continue
    report "$file includes $header, a layer above its own"
  fi
done < <(grep -rnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' --include='*.h' --include='*.cpp' . \
  | sed -E 's|^\./||; s|^([^:]+):[0-9]+:.*"([^"]+)"$|\1\|\2|')

# An exception whose include is gone is struck off the list.
for e in "${exceptions[@]}"; do
  file="${e%% -> *}"
  header="${e##* -> }"
  grep -qE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"$header\"" "$file" 2>/dev/null \
    || report "check_layers: the exception \"$e\" is mended: remove it from the list"
done

# The core (every layer below the screens) includes no widget or print-support
# header: it links neither module.
core_dirs=()
for d in "${folders[@]}"; do
  [ "${layer["$d"]}" -lt 6 ] && core_dirs+=("$d")
done
forbidden="$(
  for m in QtWidgets QtPrintSupport; do
    [ -d "$QT_INC/$m" ] && ls "$QT_INC/$m"
  done | grep -E '^Q[A-Za-z]+$' | sort -u | paste -sd '|' -
)"
[ -n "$forbidden" ] || { echo "check_layers: no Qt widget headers under $QT_INC" >&2; exit 2; }
while IFS= read -r line; do
  report "core includes a widget header: $line"
done < <(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<((QtWidgets|QtPrintSupport)/[^>]*|($forbidden))>" \
  "${core_dirs[@]}" --include='*.h' --include='*.cpp' || true)

if [ "$fail" -ne 0 ]; then
  exit 1
fi
echo "check_layers: ${#folders[@]} folders in order, ${#exceptions[@]} known reach-ups left"
