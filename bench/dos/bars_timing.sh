#!/usr/bin/env bash
# The raster bars' frame loop on DOS: runs BARSTIME.EXE in DOSBox (headless,
# tools/dosbox/intro.conf.in) at fixed 2000, 3000, 4000 and 7000 cycles, side by
# side, and prints what each run measured: frames dropped in 700 and the
# slack before the retrace (negative: the work ended in the blanking after it,
# which the frame loop still catches). 2000 cycles is about a 386SX at 16 MHz,
# 3000 one at 20 MHz; 7000 a fast 386DX.
#   bench/dos/bars_timing.sh [BUILD_DIR]   (default build-dos, built if needed)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-"$root/build-dos"}
exe=$build/dos/BARSTIME.EXE
if [ ! -f "$exe" ]; then
  (cd "$root" && cmake --preset dos >/dev/null && cmake --build --preset dos -j "$(nproc)" --target bars_timing_dos)
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {
  local cycles=$1 dir=$work/$1
  mkdir -p "$dir"
  cp "$exe" "$dir/"
  cmake -DOUTPUT="$dir/dosbox.conf" -DCYCLES="fixed $cycles" -DCAPTURES_DIR="$dir" -DMOUNT_DIR="$dir" \
    -DAUTOEXEC=$'BARSTIME.EXE > BARS.TXT\nexit' -P "$root/tools/dosbox/dosbox.cmake"
  # 700 frames take 10 s of DOSBox's own time; a run that drops every other
  # frame takes 20 s.
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME=$dir \
    timeout 120 dosbox -conf "$dir/dosbox.conf" >"$dir/dosbox.log" 2>&1 || true
}

for cycles in 2000 3000 4000 7000; do run "$cycles" & done
wait
for cycles in 2000 3000 4000 7000; do
  printf 'cycles %5s: %s\n' "$cycles" "$(tr -d '\r' <"$work/$cycles/BARS.TXT" 2>/dev/null || echo 'no result')"
done
