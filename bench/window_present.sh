#!/bin/bash
# The window's frame presentation: runs the intro in a window on a virtual
# X display (Xvfb) through the raster bars, logs when each frame was
# presented (--present-log) and prints the intervals between presents over
# 10 s of bars (median, 95th percentile, worst) and the frames not presented.
#
#   bench/window_present.sh [BUILD_DIR]         (default: build)
#   bench/window_present.sh BUILD_DIR LOG       the summary of a log made elsewhere
#
# Xvfb has no vertical blank: there the presents follow the machine's own
# pacing (70.086 Hz, 14.27 ms apart). On a real display, run
#   intro --mute --key 13.5 --present-log LOG
# there and give the log as the second argument.
set -euo pipefail
build=${1:-build}
intro="$build/app/intro"
work=$(mktemp -d)
xvfb=""
trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT

# Presents of virtual seconds 2.5-12.5 (the bars run from 1.5 to 13.5) of a
# log of lines: frame number, virtual second, wall nanoseconds.
summarize() {
    awk -v from=2.5 -v to=12.5 -v counts="$work/counts.txt" '
        $2 >= from && $2 < to {
            if (n > 0) { printf "%.3f\n", ($3 - last) / 1e6; skipped += $1 - lastFrame - 1 }
            last = $3; lastFrame = $1; n++
        }
        END { printf "%d %d\n", n, skipped > counts }' "$1" | sort -n >"$work/gaps.txt"
    local presents skipped m
    read -r presents skipped <"$work/counts.txt"
    m=$(wc -l <"$work/gaps.txt")
    [ "$m" -ge 2 ] || { echo "too few presents in $1" >&2; exit 1; }
    at() { sed -n "${1}p" "$work/gaps.txt"; }
    echo "presents over 10 s of bars: $presents (frames not presented: $skipped)"
    echo "interval between presents: median $(at $(((m + 1) / 2))) ms," \
        "95th percentile $(at $(((95 * m + 50) / 100))) ms, worst $(at "$m") ms"
}

if [ $# -ge 2 ]; then
    summarize "$2"
    exit 0
fi
[ -x "$intro" ] || { echo "no $intro: build first" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "needs Xvfb (apt-get install xvfb)" >&2; exit 1; }

# A display number nobody uses.
display=90
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

DISPLAY=":$display" "$intro" --window --mute --key 13.5 --present-log "$work/presents.txt" >/dev/null 2>"$work/err.txt" || {
    cat "$work/err.txt" >&2
    exit 1
}
summarize "$work/presents.txt"
