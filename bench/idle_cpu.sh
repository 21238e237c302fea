#!/usr/bin/env bash
# Idle CPU of the game window on the offscreen driver: runs a program for a
# span of seconds and prints its CPU time as a share of one core.
#
#   bash bench/idle_cpu.sh [SECONDS]
#
# Measures, each over SECONDS (default 10) after a 3 s settling time:
#   empty_window  the engine's window with a game that draws nothing (the
#                 benchmark BM_IdleWindow, which measures itself: 3 s + 10 s)
#   main_menu        the game on its main menu with the default settings
#                    (vertical sync off: frames are not paced; hermetic run)
#   main_menu_vsync  the same with vertical sync switched on in a settings
#                    file of a scratch data folder
set -euo pipefail
cd "$(dirname "$0")/.."
secs="${1:-10}"
build="${HW_BUILD_DIR:-build/linux}"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

measure() {
  local name="$1"; shift
  "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep 3
  if ! kill -0 "$pid" 2>/dev/null; then echo "$name: did not start" >&2; return 1; fi
  local t0 s0 t1 s1
  t0=$(ticks "$pid"); s0=$(date +%s.%N)
  sleep "$secs"
  t1=$(ticks "$pid"); s1=$(date +%s.%N)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  local hz; hz=$(getconf CLK_TCK)
  awk -v n="$name" -v a="$t0" -v b="$t1" -v s="$s0" -v e="$s1" -v hz="$hz" \
    'BEGIN { printf "%s: %.1f%% of one core over %.1f s\n", n, 100 * (b - a) / hz / (e - s), e - s }'
}

"$build/bench/drovik_uigraphics_bench" --benchmark_filter=BM_IdleWindow 2>/dev/null |
  awk '/BM_IdleWindow/ { for (i = 1; i <= NF; i++) if ($i ~ /^core_percent=/) { sub("core_percent=", "", $i);
       printf "empty_window: %s%% of one core over 10 s\n", $i } }'
HALCYONWARDE_AGENT=1 measure main_menu "$build/cmd/desktop/halcyonwarde"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/data/Halcyonwarde"
echo '{"vsync_enabled": true}' > "$scratch/data/Halcyonwarde/settings.json"
HOME="$scratch" XDG_DATA_HOME="$scratch/data" XDG_CACHE_HOME="$scratch/cache" HALCYONWARDE_FREEZE_WATCHDOG=0 \
  measure main_menu_vsync "$build/cmd/desktop/halcyonwarde"
