#!/bin/bash
# The speed of the video export: a whole headless run of the intro (key at
# second 6) written with --video, as virtual seconds per wall second, at the
# machine's frame rate and at 60 frames a second; the run without the video
# for comparison.
#
#   bench/video_export.sh [BUILD_DIR]      (default: build)
set -euo pipefail
build=${1:-build}
intro="$build/app/intro"
[ -x "$intro" ] || { echo "no $intro: build first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {  # label, options...
    local label=$1
    shift
    local start end
    start=$(date +%s.%N)
    "$intro" --headless --key 6 --summary "$work/summary.json" "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    local seconds
    seconds=$(sed -n 's/.*"virtual_seconds": \([0-9.]*\).*/\1/p' "$work/summary.json")
    awk -v v="$seconds" -v s="$start" -v e="$end" -v l="$label" \
        'BEGIN { printf "%-28s %6.2f virtual s in %5.2f s wall: %5.2f virtual s per wall s\n", l, v, e - s, v / (e - s) }'
}
run "synthesis, no video" --record "$work/rec"
run "video, 70.086 frames/s" --video "$work/run.mp4"
run "video, 60 frames/s" --video "$work/run60.mp4" --video-fps 60
ls -l "$work/run.mp4" "$work/run60.mp4" | awk '{ printf "%s: %d bytes\n", $NF, $5 }' | sed "s|$work/||"
