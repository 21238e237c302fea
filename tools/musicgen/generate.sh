#!/usr/bin/env bash
# Builds musicgen, renders the 17 built-in tracks and encodes them with lame
# into assets/music. Looping tracks are written without the LAME info frame
# (-t) so that the loop has no gap at its seam.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

g++ -std=c++20 -O2 -o "$work/musicgen" "$here/musicgen.cpp"
"$work/musicgen" "$work"

names=(
  "neon_ramparts" "neon_bastion" "neon_voice" "neon_hero" "neon_struggle" "lockstep"
  "sandglass_empire" "velvet_feint" "encore_protocol" "circuit_siege" "uncertainty"
  "wont_fade_out" "neon_dream" "dreamlight" "certainty" "pixel_ashes" "neon_lines_hold_the_night"
)
mkdir -p "$root/assets/music"
for i in $(seq 1 17); do
  n=$(printf "%02d" "$i")
  flags=()
  if ((i == 1 || i >= 10)); then flags+=(-t); fi
  lame --quiet -b 64 -q 2 --resample 48 "${flags[@]}" "$work/$n.wav" "$root/assets/music/${n}_${names[$((i - 1))]}.mp3"
done
