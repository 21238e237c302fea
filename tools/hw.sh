#!/usr/bin/env bash
# Set-up, build and run for Halcyonwarde on Debian 12.
#
#   bash tools/hw.sh run       install packages, build, run the game
#   bash tools/hw.sh test      install packages, build, run every test and
#                              cross-build halcyonwarde.exe
#   bash tools/hw.sh windows   install packages, cross-build halcyonwarde.exe
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

# Every Debian package the project needs, for every build and test.
packages=(
  build-essential cmake ninja-build ccache pkg-config git python3
  libgtest-dev libgmock-dev libbenchmark-dev
  libfmt-dev nlohmann-json3-dev libboost-dev libgmp-dev
  zlib1g-dev libssl-dev liblz4-dev libflatbuffers-dev flatbuffers-compiler
  libpng-dev libjpeg-dev libfreetype-dev libharfbuzz-dev libfribidi-dev
  libsndfile1-dev libsdl2-dev
  libgl-dev libegl-dev libgl1-mesa-dri libegl1 libegl-mesa0 libegl1-mesa-dev
  xvfb xauth glslang-tools fonts-dejavu-core
  g++-mingw-w64-x86-64-posix
)

install_packages() {
  local missing=()
  for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if ((${#missing[@]})); then
    echo "hw: installing ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" != 0 ]; then sudo="sudo"; fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

jobs() { nproc 2>/dev/null || echo 2; }

# One compiler cache serves every checkout of the tree, wherever it lies.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"

build_native() {
  local dir="${HW_BUILD_DIR:-build/linux}"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="${HW_BUILD_TYPE:-RelWithDebInfo}" ${HW_CMAKE_ARGS:-} >/dev/null
  cmake --build "$dir" -j "$(jobs)"
}

build_windows() {
  local dir="${HW_WINDOWS_BUILD_DIR:-build/windows}"
  # FreeType, HarfBuzz and FriBidi from Debian's sources (cached after the first run).
  bash tools/winlibs.sh >/dev/null
  cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
  # Every package, not only what the executable links yet, so Windows code
  # never rots.
  cmake --build "$dir" -j "$(jobs)"
  echo "hw: built $dir/cmd/desktop/halcyonwarde.exe"
}

run_game() {
  local dir="${HW_BUILD_DIR:-build/linux}"
  # With no display the game still runs, on SDL's offscreen video driver.
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
  fi
  exec "$dir/cmd/desktop/halcyonwarde"
}

run_tests() {
  local dir="${HW_BUILD_DIR:-build/linux}"
  export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
  export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
  ctest --test-dir "$dir" --output-on-failure -j "$(jobs)" --timeout 600
}

case "${1:-}" in
  run) install_packages; build_native; run_game ;;
  test) install_packages; build_native; run_tests; build_windows ;;
  windows) install_packages; build_windows ;;
  *) echo "usage: bash tools/hw.sh run|test|windows" >&2; exit 2 ;;
esac
