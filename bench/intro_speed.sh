#!/bin/bash
# The intro program's speed as a new user runs it, in one run of this
# script: virtual seconds per wall second of the whole process (best and
# median of RUNS runs) for
#   --headless --record DIR             accurate core, fast core
#   --headless --record DIR --frames    every frame as PNG too
#   --headless --key 120                no rendering, no sound
# and, in a window on a virtual X display (Xvfb), the share of one core the
# process takes over 10 s of the raster bars with the accurate core and
# sound (SDL's dummy device unless SDL_AUDIODRIVER names another), at scale
# 1 and 2 with SDL's software renderer, with the renderer the intro picks,
# and with OpenGL (under Xvfb, drawn by a software rasteriser).
#
#   build/bench/intro_speed.sh [INTRO] [RUNS]   (default: the intro beside
#                                               this build, 5 runs)
# INTRO may be another build's intro, to compare the two on one host.
# The synthesis alone of a recorded run is build/bench/record_bench.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
intro=${1:-$here/../app/intro}
runs=${2:-5}
[ -x "$intro" ] || { echo "no $intro: build first" >&2; exit 1; }
work=$(mktemp -d)
xvfb=""
trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT

# Virtual seconds of a headless run, from its closing line.
virtual_seconds() { sed -n 's/.*after \([0-9.]*\) virtual seconds.*/\1/p' "$1" | tail -1; }

headless() {  # label, options...
    local label=$1
    shift
    local walls=()
    for _ in $(seq "$runs"); do
        rm -rf "$work/rec"
        local start end
        start=$(date +%s%N)
        "$intro" --headless "$@" >/dev/null 2>"$work/err.txt" || { cat "$work/err.txt" >&2; exit 1; }
        end=$(date +%s%N)
        walls+=($(( (end - start) / 1000 )))
    done
    local seconds
    seconds=$(virtual_seconds "$work/err.txt")
    printf '%s\n' "${walls[@]}" | sort -n | awk -v v="$seconds" -v l="$label" '
        { w[NR] = $1 / 1e6 }
        END { printf "  %-40s %8.1fx best %8.1fx median  (%.3f virtual s)\n", l, v / w[1], v / w[int((NR + 1) / 2)], v }'
}

echo "$intro"
echo "headless, virtual seconds per wall second of the whole process, $runs runs:"
headless "--record DIR, accurate core" --record "$work/rec"
headless "--record DIR, fast core" --record "$work/rec" --opl fast
headless "--record DIR --frames" --record "$work/rec" --frames
headless "--key 120, no rendering or sound" --key 120

if ! command -v Xvfb >/dev/null; then
    echo "window: needs Xvfb (apt-get install xvfb)"
    exit 0
fi
display=90
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

# The share of one core from the process's user and system time between
# seconds 4 and 14 of a run whose bars last until second 30.
window() {  # label, environment assignments..., -- options...
    local label=$1
    shift
    local env=()
    while [ "$1" != "--" ]; do env+=("$1"); shift; done
    shift
    env DISPLAY=":$display" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" "${env[@]}" \
        "$intro" --key 30 "$@" >/dev/null 2>"$work/window.txt" &
    local pid=$! ticks
    ticks=$(getconf CLK_TCK)
    sleep 4
    local a b t0 t1
    a=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
    t0=$(date +%s%N)
    sleep 10
    b=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
    t1=$(date +%s%N)
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    awk -v a="$a" -v b="$b" -v t0="$t0" -v t1="$t1" -v hz="$ticks" -v l="$label" \
        'BEGIN { printf "  %-40s %6.1f %% of a core\n", l, 100 * (b - a) / hz / ((t1 - t0) / 1e9) }'
}

echo "window on Xvfb, accurate core, sound (${SDL_AUDIODRIVER:-dummy} device), 10 s of the raster bars:"
window "software renderer, scale 1" SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 -- --scale 1
window "software renderer, scale 2" SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 -- --scale 2
window "the intro's choice, scale 1" -- --scale 1
window "OpenGL (software rasteriser), scale 1" SDL_RENDER_DRIVER=opengl -- --scale 1
