# Shared settings of the build scripts (sourced, not run).
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
BUILD_TYPE="${BUILD_TYPE:-Debug}"
export CCACHE_DIR="${CCACHE_DIR:-$ROOT/.ccache}"
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR="$ROOT"
export CCACHE_NOHASHDIR=1

configure_and_build() {
  # CMake picks ccache itself; CI builds treat warnings as errors.
  local options=()
  if [ -n "${CI:-}" ]; then
    options+=(-DZORVO_WERROR=ON)
  fi
  if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" "${options[@]}" "$@"
  fi
  cmake --build "$BUILD_DIR"
}
