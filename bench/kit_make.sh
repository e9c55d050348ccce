#!/usr/bin/env bash
# introkit make without --video, as a user runs it: wall time (best and
# median of RUNS), the EXE's size and the conventional memory it needs, for
# the built-in release, the example (examples/) and the module of 50
# patterns that the kit's tests make.
#   bench/kit_make.sh [KIT] [RUNS]
# KIT defaults to build-dos/app/introkit (the dos build's, which has the
# code image); RUNS to 5. The 50-pattern module is build-dos/tests/kit/fifty/
# fifty.hsc: ctest --preset dos -L kit makes it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kit=${1:-"$root/build-dos/app/introkit"}
runs=${2:-5}
fifty="$(dirname "$kit")/../tests/kit/fifty/fifty.hsc"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

example=(--picture "$root/examples/title_picture.txt" --credit-file "$root/examples/credit_line.txt"
         --music "$root/examples/music.score")
printf '%-14s %10s %10s %10s %12s\n' release "best s" "median s" "EXE bytes" "memory bytes"
row() {
  local name=$1
  shift
  local times=()
  for ((i = 0; i < runs; i++)); do
    rm -rf "$work/out"
    local start end
    start=$(date +%s.%N)
    "$kit" make "$@" -o "$work/out" > "$work/said"
    end=$(date +%s.%N)
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')")
  done
  local sorted best median size memory
  sorted=$(printf '%s\n' "${times[@]}" | sort -n)
  best=$(echo "$sorted" | head -1)
  median=$(echo "$sorted" | sed -n "$(((runs + 1) / 2))p")
  size=$(stat -c %s "$work/out/INTRO.EXE")
  memory=$(sed -n 's/.*must have \([0-9,]*\) bytes.*/\1/p' "$work/said" | tr -d ,)
  printf '%-14s %10.3f %10.3f %10s %12s\n' "$name" "$best" "$median" "$size" "$memory"
}
row built-in
row example "${example[@]}"
if [ -f "$fifty" ]; then
  row 50-patterns --music "$fifty"
else
  echo "50-patterns: $fifty is missing (ctest --preset dos -L kit makes it)"
fi
