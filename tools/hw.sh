#!/usr/bin/env bash
# Set-up, build and run for Halcyonwarde on Debian 12.
#
#   bash tools/hw.sh run       install packages, build, run the game
#   bash tools/hw.sh test      install packages, build, run every test,
#                              the chosen packages' again under the
#                              sanitizers, fuzz briefly, cross-build every
#                              package and halcyonwarde.exe and run the
#                              Windows packages' tests and the game under Wine
#   bash tools/hw.sh windows   install packages, cross-build halcyonwarde.exe
#   bash tools/hw.sh wine      cross-build, then run the Windows test binaries
#                              and halcyonwarde.exe under Wine
#   bash tools/hw.sh sanitize [all]
#                              the test command's sanitizer stage alone; with
#                              all, every test binary under the sanitizers
#   bash tools/hw.sh fuzz      the test command's fuzz build and runs alone
# Which packages' test binaries the sanitized and Windows builds make is
# chosen in cmake/test_selection.cmake.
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
  libsndfile1-dev libsdl2-dev libvorbis-dev lame sox mpg123 libflac-dev
  libgl-dev libegl-dev libgl1-mesa-dri libegl1 libegl-mesa0 libegl1-mesa-dev
  xvfb xauth glslang-tools fonts-dejavu-core
  # The layout walk's contact sheets: without it the walk keeps its pictures
  # but makes none of the sheets they are looked at on.
  imagemagick
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 x11-utils
  # Wine's Direct3D 12 runs on Vulkan: without a loader its vkd3d aborts
  # while making a device instead of refusing; lavapipe gives it a device.
  libvulkan1 mesa-vulkan-drivers
  clang-16 libclang-rt-16-dev
  nodejs  # npm comes with it
  # The LAN session's peers in the tests: a WebSocket client, and a state
  # frame reader that flatc generates for Python.
  python3-websockets python3-flatbuffers python3-lz4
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

# CPU time of the finished children of shell $1 (a PID), in clock ticks
# (user + system).
children_cpu() {
  local stat
  stat="$(cat "/proc/$1/stat")"
  stat="${stat##*) }"
  # Fields after the name: state is 3, cutime 16, cstime 17.
  awk '{print $14 + $15}' <<<"$stat"
}

# Runs one stage of a command (a function and its arguments) in a subshell
# and reports its wall time and the CPU time of everything it waited for
# (processes that leave as daemons, such as the Wine server, are not counted).
# The calling shell's own children only, so a stage that runs beside another
# in a background shell counts its own CPU.
stage() {
  local name="$1" t0=$SECONDS c0 c1 rc=0 self=$BASHPID
  shift
  c0="$(children_cpu "$self")"
  set +e
  (set -e; "$@")
  rc=$?
  set -e
  c1="$(children_cpu "$self")"
  awk -v n="$name" -v w=$((SECONDS - t0)) -v c=$((c1 - c0)) -v hz="$(getconf CLK_TCK)" -v rc="$rc" \
    'BEGIN {printf "hw: stage %s: status %d, %d s wall, %.1f CPU-min\n", n, rc, w, c / hz / 60}'
  return "$rc"
}

# One compiler cache serves every checkout of the tree, wherever it lies.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

# $@: more CMake options.
build_native() {
  local dir="${HW_BUILD_DIR:-build/linux}"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="${HW_BUILD_TYPE:-RelWithDebInfo}" -DHW_WERROR="${HW_WERROR:-OFF}" "$@" ${HW_CMAKE_ARGS:-} >/dev/null
  cmake --build "$dir" -j "$(jobs)"
}

# $1: the optimisation flag; the shipped build's -O2 unless a check build asks
# for less.
build_windows() {
  local dir="${HW_WINDOWS_BUILD_DIR:-build/windows}" opt="${1:--O2}"
  # FreeType, HarfBuzz and FriBidi from Debian's sources (cached after the first run).
  bash tools/winlibs.sh >/dev/null
  # 32 sources a unit: a cold cross-build spent 35 of 38 CPU-min against 16.
  cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DHW_RELEASE_OPT="$opt" -DHW_UNITY_BATCH=32 -DHW_WERROR="${HW_WERROR:-OFF}" ${HW_CMAKE_ARGS:-} >/dev/null
  # Every package, not only what the executable links yet, so Windows code
  # never rots.
  cmake --build "$dir" -j "$(jobs)"
  # This toolchain frees a thread's thread-local storage before it runs the
  # destructors registered for it, so a thread_local with a destructor reads
  # freed memory when its thread ends (one corrupted the heap at start-up,
  # now and then). A binary that registers one is refused here; a string a
  # thread keeps goes in ThreadScratch.
  local exe bad=()
  while IFS= read -r exe; do
    if x86_64-w64-mingw32-nm -g "$exe" 2>/dev/null | grep -q ' T __cxa_thread_atexit$'; then bad+=("$exe"); fi
  done < <(find "$dir" -name '*.exe' | sort)
  if ((${#bad[@]})); then
    echo "hw: these Windows binaries register thread_local destructors, which read freed memory there: ${bad[*]}" >&2
    return 1
  fi
  echo "hw: built $dir/cmd/desktop/halcyonwarde.exe ($opt)"
}

# The last lines of the game's own log in the Wine prefix (it appends every
# run's), without the noise of its loading lines: what the game said before
# a run failed.
wine_game_log_tail() {
  local log
  for log in "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Halcyonwarde/crash.log; do
    [ -f "$log" ] || continue
    echo "hw: last lines of the game's log $log:" >&2
    grep -v -e '\[AUDIO\]' -e 'wireframe shader loaded' "$log" | tail -n 20 >&2
  done
}

# Starts a Windows executable under Wine, waits (at most a minute) until its
# window titled $2 shows on the X server, asks it to close as a user would
# (WM_CLOSE through taskkill) and returns its exit status.
wine_window_run() {
  local exe="$1" title="$2" pid i rc=0
  wine "$exe" >"$exe.log" 2>&1 &
  pid=$!
  for i in $(seq 600); do
    if xwininfo -root -tree 2>/dev/null | grep -qF "\"$title\""; then break; fi
    if ! kill -0 "$pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if ! xwininfo -root -tree 2>/dev/null | grep -qF "\"$title\""; then
    echo "hw: $exe showed no window titled \"$title\"" >&2
    kill "$pid" 2>/dev/null || true
    wait "$pid" || true
    grep -v '^ALSA' "$exe.log" | tail -n 30 >&2
    wine_game_log_tail
    return 1
  fi
  # Asked to close again every 10 s: the window the title names can be there
  # before the game pumps its messages, and a loaded machine once let a single
  # request go unanswered for the whole wait.
  local asked="$exe.close.log"
  : >"$asked"
  for i in $(seq 600); do
    if [ $((i % 100)) = 1 ]; then wine taskkill /IM "$(basename "$exe")" >>"$asked" 2>&1 || true; fi
    if ! kill -0 "$pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "hw: $exe did not end after it was asked to close six times in 60 s" >&2
    cat "$asked" >&2
    xwininfo -root -tree 2>/dev/null | grep -F "\"$title\"" >&2 || echo "hw: no window titled \"$title\" is left" >&2
    kill "$pid" 2>/dev/null || true
  fi
  wait "$pid" || rc=$?
  if [ "$rc" != 0 ]; then
    echo "hw: $exe ended with status $rc" >&2
    grep -v '^ALSA' "$exe.log" | tail -n 30 >&2
    wine_game_log_tail
  fi
  return "$rc"
}

# The player journeys' smoke run (main menu, hub, level 1, pause, back out,
# quit) against the Windows build, through its development server's
# virtual input; the journey bounds its own waits.
wine_journey_smoke() {
  bash "$root/tests/e2e/journeys/run.sh" smoke "$1" --wine
}

# simrun's checksum table under Wine: every line must be the one the Linux
# build records in bench/simrun/testdata/checksums.txt.
wine_simrun_table() {
  cmake -DSIMRUN="wine;$1/bench/simrun.exe" -DDATA="$root/bench/simrun/testdata" -DWORK="$1/bench/simrun_work" \
    -DMODE=checksums -P "$root/bench/simrun/check.cmake" || return
  # A roguelike run's fight: the pinned line on 1 and 4 workers, recorded and replayed.
  cmake -DSIMRUN="wine;$1/bench/simrun.exe" -DDATA="$root/bench/simrun/testdata" -DWORK="$1/bench/simrun_work" \
    -DMODE=rogue -P "$root/bench/simrun/check.cmake"
}

# Level 8 with a Reprise and an upgrade after it under Wine: every tick's
# checksum must be the Linux build's (a square root rounded twice once parted
# an enemy's motion at tick 3,163).
wine_simrun_trace() {
  local linux="$root/${HW_BUILD_DIR:-build/linux}/bench/simrun" out
  local args=(--level 8 --seed 7 --actions "$root/bench/simrun/testdata/level8_reprise_upgrade.txt" --trace)
  out="$(mktemp -d)"
  timeout 120 "$linux" "${args[@]}" >"$out/linux.txt" 2>/dev/null || { rm -rf "$out"; return 1; }
  (cd "$1/bench" && timeout -k 10 300 wine simrun.exe "${args[@]}" 2>/dev/null) | tr -d '\r' >"$out/wine.txt"
  if ! cmp -s "$out/linux.txt" "$out/wine.txt"; then
    echo "hw: simrun --trace of level 8 under Wine differs from Linux:"
    diff "$out/linux.txt" "$out/wine.txt" | head -n 5
    rm -rf "$out"
    return 1
  fi
  echo "hw: simrun --trace of level 8 under Wine: $(grep -c '^{"tick"' "$out/wine.txt") ticks as on Linux"
  rm -rf "$out"
}

# The versus engine's scripted 20,000-tick match under Wine: every line (the
# content, the commands, each tick's digest of both arenas) must be the Linux
# build's, which versus_engine_reference checks against the independent model.
wine_versus_trace() {
  local linux="$root/${HW_BUILD_DIR:-build/linux}/pkg/internal/versus/versus_trace" out
  out="$(mktemp -d)"
  timeout 120 "$linux" >"$out/linux.txt" || { rm -rf "$out"; return 1; }
  (cd "$1/pkg/internal/versus" && timeout -k 10 180 wine versus_trace.exe) | tr -d '\r' >"$out/wine.txt"
  if ! cmp -s "$out/linux.txt" "$out/wine.txt"; then
    echo "hw: versus_trace under Wine differs from Linux:"
    diff "$out/linux.txt" "$out/wine.txt" | head -n 5
    rm -rf "$out"
    return 1
  fi
  echo "hw: versus_trace under Wine: $(grep -c '^state ' "$out/wine.txt") ticks as on Linux"
  rm -rf "$out"
}

# The versus bot's headless match under Wine: every tick's digest up to the
# decision and the result line must be the Linux build's, at the easiest and
# the hardest difficulty (the bot's sums go through the portable maths).
wine_versus_bot() {
  local linux="$root/${HW_BUILD_DIR:-build/linux}/bench/simrun" d out
  out="$(mktemp -d)"
  for d in 1 5; do
    timeout 300 "$linux" --versus-bot "$d" --seed 9 --trace >"$out/linux.txt" || { rm -rf "$out"; return 1; }
    (cd "$1/bench" && timeout -k 10 600 wine simrun.exe --versus-bot "$d" --seed 9 --trace) | tr -d '\r' >"$out/wine.txt"
    if ! cmp -s "$out/linux.txt" "$out/wine.txt"; then
      echo "hw: simrun --versus-bot $d --trace under Wine differs from Linux:"
      diff "$out/linux.txt" "$out/wine.txt" | head -n 5
      rm -rf "$out"
      return 1
    fi
    echo "hw: under Wine as on Linux, tick by tick ($(grep -c '^{"tick"' "$out/wine.txt") ticks): $(tail -n 1 "$out/wine.txt")"
  done
  rm -rf "$out"
}

# ARIA's casts on level 1 under Wine (a Dissonance firewall across the first
# climb among them): every tick's checksum must be the Linux build's.
wine_simrun_aria_trace() {
  local linux="$root/${HW_BUILD_DIR:-build/linux}/bench/simrun" out
  local args=(--level 1 --seed 7 --actions "$root/bench/simrun/testdata/aria_casts.txt" --aria da_capo,dissonance,fortissimo,fermata --trace)
  out="$(mktemp -d)"
  timeout 120 "$linux" "${args[@]}" >"$out/linux.txt" 2>/dev/null || { rm -rf "$out"; return 1; }
  (cd "$1/bench" && timeout -k 10 300 wine simrun.exe "${args[@]}" 2>/dev/null) | tr -d '\r' >"$out/wine.txt"
  if ! cmp -s "$out/linux.txt" "$out/wine.txt"; then
    echo "hw: simrun --trace of ARIA's casts under Wine differs from Linux:"
    diff "$out/linux.txt" "$out/wine.txt" | head -n 5
    rm -rf "$out"
    return 1
  fi
  echo "hw: simrun --trace of ARIA's casts under Wine: $(grep -c '^{"tick"' "$out/wine.txt") ticks as on Linux"
  rm -rf "$out"
}

# A co-op match across the two builds: the Windows executable hosts from the
# hub's lobby on the real discovery port (which once crashed it on its own
# first announcement), the Linux one finds it by the LAN search and joins,
# both play three waves with towers on both seats, and the paused guest shows
# the host's field. About 40 s; the journey bounds its own waits.
wine_lan_coop() {
  timeout -k 10 600 bash "$root/tests/e2e/lan/wine_coop.sh" "$root/${HW_BUILD_DIR:-build/linux}/cmd/desktop/halcyonwarde" \
    "$1/cmd/desktop/halcyonwarde.exe"
}

# The worker pool's tests and the parallel tick, repeated under Wine: a
# hand-over between threads that loses a wake-up there shows as a hang within
# a few runs, not in one. Bounded by the per-binary limit. (The enemy phase's
# case lives in hw_gameplay_test, which runs on Linux only.)
wine_worker_repeat() {
  local exe="$1" rc=0
  (cd "$(dirname "$exe")" && timeout -k 10 "${HW_WINE_TEST_TIMEOUT:-300}" wine "$(basename "$exe")" --gtest_brief=1 \
    --gtest_filter='WorkerPool.*:TowerPhase.ParallelTickAllocatesNothing:TowerPhase.SameResultOnAnyWorkerCount:EnemyPhase.SameResultOnAnyWorkerCount' \
    --gtest_repeat=20 >"$exe.repeat.log" 2>&1) || rc=$?
  if [ "$rc" != 0 ]; then tail -n 30 "$exe.repeat.log" >&2; fi
  return "$rc"
}

# The Windows build's test binaries (the packages cmake/test_selection.cmake
# names: the Windows ports and the platform's maths), then the executables of
# windows_runs, under Wine on a virtual X server (WGL needs one). One private Wine prefix in
# the build folder, made once and kept between runs; each binary has its own
# time limit. A package whose tests cannot run under Wine leaves them out of
# its Windows build (see its CMakeLists.txt).
run_windows_tests() {
  local dir="${HW_WINDOWS_BUILD_DIR:-build/windows}"
  dir="$(cd "$dir" && pwd)"
  # Each entry is a command line run after the test binaries; it bounds its own time.
  # Under Wine the automatic choice ends on OpenGL through WGL too: Direct3D 11
  # starts there, but Wine's d3dcompiler_47 cannot compile the engine's shaders.
  local windows_runs=(
    "wine_window_run $dir/cmd/desktop/halcyonwarde.exe 'Halcyon Warde: Tower Defense'"
    "DROVIKCORE_GRAPHICS_LIBRARY=opengl wine_window_run $dir/cmd/desktop/halcyonwarde.exe 'Halcyon Warde: Tower Defense'"
    "wine_journey_smoke $dir/cmd/desktop/halcyonwarde.exe"
    "wine_simrun_table $dir"
    "wine_simrun_trace $dir"
    "wine_versus_trace $dir"
    "wine_versus_bot $dir"
    "wine_simrun_aria_trace $dir"
    "wine_lan_coop $dir"
    "wine_worker_repeat $dir/pkg/internal/scenes/gameplay/hw_gameplay_sim_test.exe"
    "python3 $root/tools/wine_screenshot.py --linux $root/${HW_BUILD_DIR:-build/linux}/cmd/desktop/halcyonwarde --windows $dir/cmd/desktop/halcyonwarde.exe"
  )
  # The limit catches a hang, not a slow machine: the -Og check build's
  # longest binary took about 150 s here when every package's ran.
  local limit="${HW_WINE_TEST_TIMEOUT:-300}"
  export WINEPREFIX="$dir/wineprefix" WINEARCH=win64 WINEDEBUG=-all
  # No debugger on a crash: the binary just fails, instead of waiting out its time limit.
  export WINEDLLOVERRIDES="mscoree=d;mshtml=d;winedbg.exe=d"
  export HW_TEST_ASSETS="$root/assets"
  # A display of its own: Xvfb picks a free number and writes it to the file
  # (on a shared machine, HW_XVFB_DISPLAYS, say 170-179, names the range to take it from).
  local displayFile xvfb i n
  displayFile="$(mktemp)"
  if [ -n "${HW_XVFB_DISPLAYS:-}" ]; then
    for ((n = ${HW_XVFB_DISPLAYS%-*}; n <= ${HW_XVFB_DISPLAYS#*-}; n++)); do
      [ -e "/tmp/.X$n-lock" ] && continue
      Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
      xvfb=$!
      for i in $(seq 100); do
        if [ -e "/tmp/.X11-unix/X$n" ] || ! kill -0 "$xvfb" 2>/dev/null; then break; fi
        sleep 0.1
      done
      if kill -0 "$xvfb" 2>/dev/null; then echo "$n" >"$displayFile"; break; fi
    done
  else
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$displayFile" >/dev/null 2>&1 &
    xvfb=$!
    for i in $(seq 100); do
      if [ -s "$displayFile" ]; then break; fi
      sleep 0.1
    done
  fi
  local oldDisplay="${DISPLAY:-}"
  export DISPLAY=":$(head -n 1 "$displayFile")"
  rm -f "$displayFile"
  if [ ! -d "$WINEPREFIX/drive_c" ]; then
    echo "hw: making the Wine prefix $WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
  fi
  # One Wine server (and one start of the prefix's services) for the whole
  # stage: as Debian's wineserver starts it (-p0) it ends with its last
  # process, so every test binary, taskkill and simrun run started the
  # prefix's services again. It still ends a minute after its last process
  # if this function is cut short; wineserver -k ends it here.
  wineserver -p60 || true
  # Binaries whose failures under Wine are known and owned by their packages;
  # they are run and reported, but do not fail the run. Each should leave
  # this list when its package mends it.
  local known=(
    drovik_hlslcheck_test.exe      # Wine 8's d3dcompiler_47 (vkd3d-shader) calls no user functions, lacks step/sin/frac/packoffset
  )
  local failed=() knownFailed=() t0 rc exe
  while IFS= read -r exe; do
    t0=$SECONDS
    rc=0
    rm -f "$exe".start*.log "$exe.timeout.log"
    (cd "$(dirname "$exe")" && timeout -k 10 "$limit" wine "$(basename "$exe")" >"$exe.log" 2>&1) || rc=$?
    echo "hw: wine $(basename "$exe"): status $rc in $((SECONDS - t0)) s"
    local try
    for try in 2 3; do
      if [ "$rc" = 0 ] || grep -q '^\[==========\] Running' "$exe.log"; then break; fi
      # The test runner never started: the process did not get as far as its
      # first line (seen a few times on a loaded CI machine, twice in a row
      # once, never here). Run it again with Wine's error channel on, keeping
      # each earlier log beside it, so a failure that repeats says why.
      mv "$exe.log" "$exe.start$((try - 1)).log"
      echo "hw: wine $(basename "$exe"): status $rc before the test runner started; run $try with WINEDEBUG=err+all"
      t0=$SECONDS
      rc=0
      (cd "$(dirname "$exe")" && WINEDEBUG=err+all,fixme-all timeout -k 10 "$limit" wine "$(basename "$exe")" >"$exe.log" 2>&1) || rc=$?
      echo "hw: wine $(basename "$exe") (run $try): status $rc in $((SECONDS - t0)) s"
    done
    if [ "$rc" = 124 ]; then
      # Out of time: once seen under Wine with the real audio device on a
      # loaded machine (the binary passes alone). Run it once more and keep
      # the first log beside it, so a hang that repeats still fails.
      mv "$exe.log" "$exe.timeout.log"
      echo "hw: wine $(basename "$exe"): out of time; running it once more"
      t0=$SECONDS
      rc=0
      (cd "$(dirname "$exe")" && timeout -k 10 "$limit" wine "$(basename "$exe")" >"$exe.log" 2>&1) || rc=$?
      echo "hw: wine $(basename "$exe") (second run): status $rc in $((SECONDS - t0)) s"
    fi
    if [ "$rc" != 0 ]; then
      tail -n 30 "$exe.log"
      if [[ " ${known[*]} " == *" $(basename "$exe") "* ]]; then
        knownFailed+=("$(basename "$exe")")
      else
        failed+=("$exe")
      fi
    fi
  done < <(ninja -C "$dir" -t targets all | sed -n 's/^\(pkg\/.*_test\.exe\): .*/\1/p' | sort | sed "s|^|$dir/|")
  local run runLogs=() retried=() n=0
  for run in "${windows_runs[@]}"; do
    t0=$SECONDS
    rc=0
    # What a run says of its failure is kept for the summary too: printed only
    # here, a cut log lost it between the passing runs' lines.
    n=$((n + 1))
    eval "$run" 2>"$dir/run$n.err" || rc=$?
    cat "$dir/run$n.err" >&2
    echo "hw: wine $run: status $rc in $((SECONDS - t0)) s"
    if [ "$rc" != 0 ] && [[ "$run" == *wine_window_run* ]]; then
      # A window run failed once in CI that passed 31 times here, alone and
      # on two loaded cores. It runs once more; its first failure is printed
      # again in the summary, passed or not.
      mv "$dir/run$n.err" "$dir/run$n.first.err"
      retried+=("$dir/run$n.first.err")
      t0=$SECONDS
      rc=0
      eval "$run" 2>"$dir/run$n.err" || rc=$?
      cat "$dir/run$n.err" >&2
      echo "hw: wine $run (second run): status $rc in $((SECONDS - t0)) s"
    fi
    if [ "$rc" != 0 ]; then failed+=("$run"); runLogs+=("$dir/run$n.err"); fi
  done
  wineserver -k || true
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  if [ -n "$oldDisplay" ]; then export DISPLAY="$oldDisplay"; else unset DISPLAY; fi
  if ((${#knownFailed[@]})); then
    echo "hw: known failures under Wine: ${knownFailed[*]}" >&2
  fi
  local r
  for r in "${retried[@]}"; do
    echo "hw: a window run failed once and was run again; what it printed ($(basename "$r")):" >&2
    tail -n 25 "$r" >&2
  done
  if ((${#failed[@]})); then
    # The failing tests and their first assertion lines, last, where a cut log still shows them.
    local f
    for f in "${failed[@]}"; do
      if [ -f "$f.log" ]; then
        echo "hw: $(basename "$f"):" >&2
        if ! grep -E '^\[  FAILED  \]|Failure|^.*\.cpp:[0-9]+: ' "$f.log" | grep -v '^ALSA' | head -n 12 >&2; then
          # No assertion line: a crash, a time-out or a process that never
          # started; its last lines (and any earlier start's) say which.
          local l
          for l in "$f".start*.log "$f.log"; do
            [ -f "$l" ] || continue
            echo "hw: last lines of $(basename "$l"):" >&2
            tail -n 8 "$l" >&2
          done
        fi
      fi
    done
    for f in "${runLogs[@]}"; do
      echo "hw: what a failed run printed last ($(basename "$f")):" >&2
      tail -n 25 "$f" >&2
    done
    echo "hw: failed under Wine: ${failed[*]}" >&2
    return 1
  fi
  echo "hw: every Windows test binary passed under Wine"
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

# The test binaries of the packages that cmake/test_selection.cmake names
# (outside bytes decoded, threads, hand-managed lifetimes) run again under
# AddressSanitizer and the undefined-behaviour checks that HW_SANITIZE_CHECKS
# in CMakeLists.txt names, in a build folder of its own, at -Og
# (HW_SANITIZE_OPT). Only the hw_unit_tests target is built: those binaries
# and what they link. Every binary has run plain at -O2 already (run_tests).
# $1 = all makes every test binary instead (HW_SANITIZE_ALL_TESTS). At -Og
# with those checks a unit compiles in about a third of its time at -O1 with
# all of -fsanitize=undefined. The test binaries' own sources compile at
# -O0: a quarter less time than at -Og, and the same run time, which the code
# under test spends. Leaks that are meant to last the process are suppressed
# with their reasons in tools/lsan.supp. 32 sources a unit, as the Windows
# cross-build: the multiplayer library and tests and the shapes library in
# fewer units saved a minute of a cold build's CPU against 16. The whole
# suite keeps 16, the units every test package is known to compile in.
build_sanitize() {
  local dir="${HW_SANITIZE_BUILD_DIR:-build/sanitize}" all=OFF batch=32
  [ "${1:-}" = all ] && all=ON batch=16
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHW_SANITIZE=ON -DHW_BUILD_BENCH=OFF \
    -DHW_BUILD_UNIT_TESTS=ON -DHW_SANITIZE_ALL_TESTS="$all" -DHW_TEST_OPT=-O0 -DHW_UNITY_BATCH="$batch" -DHW_WERROR="${HW_WERROR:-OFF}" >/dev/null
  cmake --build "$dir" -j "$(jobs)" --target hw_unit_tests
}

# The test binaries of a build folder, from its build files (a binary left
# from a package that is gone, or no longer selected, is not one of them).
test_binaries() {
  ninja -C "$1" -t targets all | sed -n 's/^\(.*_test\): CXX_EXECUTABLE_LINKER.*/\1/p' | sort
}

# Waits until fewer than $(jobs) of this shell's background jobs run. The
# jobs builtin is not in a pipeline: there it runs in a subshell of its own,
# sees no jobs, and every job started at once.
wait_for_slot() {
  local running
  while :; do
    running="$(builtin jobs -rp)"
    if [ -z "$running" ] || (($(wc -l <<<"$running") < $(jobs))); then return; fi
    wait -n || true
  done
}

# The sanitizers' settings for a sanitized process.
sanitize_env() {
  export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
  export HW_TEST_ASSETS="$root/assets"
  export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
  # As under ctest: two renderer threads for each test process.
  export LP_NUM_THREADS="${LP_NUM_THREADS:-2}"
}

# Shard $3 of $4 of a test binary (the whole binary when $4 is 1) under the
# sanitizers, in its own folder as ctest runs it; its log in $2, its status
# in $2.rc.
sanitize_one() {
  local bin="$1" log="$2" rc=0
  (
    sanitize_env
    if (($4 > 1)); then export GTEST_SHARD_INDEX="$3" GTEST_TOTAL_SHARDS="$4"; fi
    cd "$(dirname "$bin")" && timeout -k 10 900 "$bin" --gtest_brief=1
  ) >"$log" 2>&1 || rc=$?
  echo "$rc" >"$log.rc"
}

# The binaries that take longest, in shards that run side by side, so that
# no one of them holds the stage's end.
declare -A sanitize_shards=([hw_versus_bot_test]=4 [hw_gameplay_test]=2 [hw_stageselect_test]=2
                            [hw_versus_lockstep_test]=2)

# The binaries (and shards) run $(jobs) at a time, each in a process of its
# own, then the tests labelled unit that use a test binary; the results are
# reported in order.
run_sanitize_tests() {
  local dir="${HW_SANITIZE_BUILD_DIR:-build/sanitize}" rel name n i logs=() log failed=()
  dir="$(cd "$dir" && pwd)"
  while IFS= read -r rel; do
    name="$(basename "$rel")"
    n="${sanitize_shards[$name]:-1}"
    for ((i = 0; i < n; i++)); do
      log="$dir/$name.log"
      ((n > 1)) && log="$dir/$name.$i.log"
      rm -f "$log.rc"
      logs+=("$log")
      sanitize_one "$dir/$rel" "$log" "$i" "$n" </dev/null &
      wait_for_slot
    done
  done < <(test_binaries "$dir")
  wait
  if ((${#logs[@]} == 0)); then
    echo "hw: no test binaries in $dir" >&2
    return 1
  fi
  for log in "${logs[@]}"; do
    name="$(basename "$log" .log)"
    if [ "$(cat "$log.rc" 2>/dev/null)" != 0 ]; then
      failed+=("$name")
      tail -n 60 "$log" >&2
    fi
    echo "hw: sanitize $name: $(grep -E '^\[  (PASSED|FAILED)  \]' "$log" | head -n 1)"
  done
  if ! (sanitize_env && ctest --test-dir "$dir" -L '^unit$' --output-on-failure -j "$(jobs)" --timeout 600); then
    failed+=("ctest -L unit")
  fi
  if ((${#failed[@]})); then
    echo "hw: failed under the sanitizers: ${failed[*]}" >&2
    return 1
  fi
}

# One fuzz target from its seeds for $3 seconds; its log in $1/<target>.log,
# its status in <log>.rc.
fuzz_one() {
  local dir="$1" t="$2" seconds="$3" rc=0
  mkdir -p "$dir/work/$t" "$dir/crash/$t"
  # An MP3 input costs per frame it holds; a kilobyte (a few frames) keeps
  # the decoder's paths and runs ten times as many inputs.
  local bound=()
  [ "$t" = mp3 ] && bound=(-max_len=1024)
  "$dir/${t}_fuzz" "$dir/work/$t" "fuzz/corpus/$t" -max_total_time="$seconds" -runs=20000000 "${bound[@]}" \
    -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$dir/crash/$t/" >"$dir/$t.log" 2>&1 || rc=$?
  echo "$rc" >"$dir/$t.log.rc"
}

# The libFuzzer targets of fuzz/ (clang, its own build folder).
build_fuzz() {
  local dir="${HW_FUZZ_BUILD_DIR:-build/fuzz}"
  cmake -S fuzz -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHW_WERROR="${HW_WERROR:-OFF}" >/dev/null
  cmake --build "$dir" -j "$(jobs)"
}

# A short run of every fuzz target: each starts from its seeds and runs for
# HW_FUZZ_SECONDS (default 15: on two cores the 14 targets take under two
# minutes, and every one past its seeds' coverage), $(jobs) targets at a time
# (each is one process on one core); any finding fails the stage and leaves
# the input in build/fuzz/crash/<target>/. Inputs the runs add stay in
# build/fuzz/work/: the corpus grows from them only by hand.
run_fuzz() {
  local dir="${HW_FUZZ_BUILD_DIR:-build/fuzz}" seconds="${HW_FUZZ_SECONDS:-15}" t targets=() failed=()
  for t in fuzz/corpus/*/; do targets+=("$(basename "$t")"); done
  for t in "${targets[@]}"; do
    rm -f "$dir/$t.log.rc"
    fuzz_one "$dir" "$t" "$seconds" &
    wait_for_slot
  done
  wait
  for t in "${targets[@]}"; do
    if [ "$(cat "$dir/$t.log.rc" 2>/dev/null)" != 0 ]; then
      failed+=("$t")
      tail -n 40 "$dir/$t.log" >&2
    fi
    echo "hw: fuzz $t: $(grep -E '^#[0-9]+' "$dir/$t.log" | tail -n 1)"
  done
  if ((${#failed[@]})); then
    echo "hw: fuzzing found faults in: ${failed[*]}" >&2
    return 1
  fi
}

case "${1:-}" in
  run) install_packages; build_native; run_game ;;
  test)
    stage set-up install_packages
    # Every build of the test command treats a warning as an error.
    export HW_WERROR=ON
    # No debug information in the plain build: nothing the tests run reads
    # it (the game's stack traces name functions from the symbol table), and
    # a cold build of the multiplayer and save tests and their libraries
    # spent a twelfth more CPU with line tables. The sanitized and fuzz
    # builds keep theirs for their reports' lines. GCC and its linker, as
    # players build it: clang-16 spent the same CPU on the library units at
    # -O2, and lld saved under a CPU-minute of the stage's links. No test
    # runs the benchmarks: their 36 units and links were a tenth of a cold
    # build's CPU (the runners the tests drive are built either way).
    stage linux-build build_native -DHW_BUILD_UNIT_TESTS=ON -DHW_DEBUG_INFO=-g0 -DHW_BUILD_BENCH=OFF
    # The other builds need no test's result: they run beside the Linux
    # tests at the lowest priority, on the processors the tests leave idle
    # (a journey's game waits on its clock most of the time). The tests keep
    # first call on every processor, so their waits see little of the builds.
    # The builds' output is printed after the tests'.
    later="$(mktemp)"
    (
      renice -n 19 -p "$BASHPID" >/dev/null
      stage sanitize-build build_sanitize && stage fuzz-build build_fuzz && stage windows-build build_windows -Og
    ) >"$later" 2>&1 &
    builds=$!
    testsRc=0 buildsRc=0
    # In a subshell of its own: the builds beside it are this shell's children,
    # and builds that end first would count in the tests' CPU.
    (stage linux-tests run_tests) || testsRc=$?
    wait "$builds" || buildsRc=$?
    cat "$later"
    rm -f "$later"
    if [ "$testsRc" != 0 ] || [ "$buildsRc" != 0 ]; then exit 1; fi
    stage sanitize-tests run_sanitize_tests
    stage fuzz-runs run_fuzz
    stage wine run_windows_tests ;;
  sanitize) install_packages; build_sanitize "${2:-}"; run_sanitize_tests ;;
  fuzz) install_packages; build_fuzz; run_fuzz ;;
  windows) install_packages; build_windows ;;
  wine) install_packages; build_windows -Og; run_windows_tests ;;
  *) echo "usage: bash tools/hw.sh run|test|windows|wine|sanitize [all]|fuzz" >&2; exit 2 ;;
esac
