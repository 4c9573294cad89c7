#!/usr/bin/env bash
# Installs what is missing, builds and starts Zorvo Offline Pro.
set -euo pipefail
source "$(dirname "$0")/env.sh"
"$ROOT/scripts/deps.sh"
configure_and_build
exec "$BUILD_DIR/bin/zorvo_offline" "$@"
