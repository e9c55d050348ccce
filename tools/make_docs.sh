#!/bin/sh
# Regenerates the pictures in docs/ from one headless run of the intro:
#   docs/contact.png      contact sheet of the whole run (key pressed at second 6)
#   docs/raster_bars.png  the frame of the raster bars at virtual second 3
#
# Usage: tools/make_docs.sh [BUILD_DIR]
# BUILD_DIR defaults to build/ (the host preset's). It is configured and the
# intro program built there first if needed. The run is deterministic, so the
# pictures change only when the intro does. The build writes to standard
# error.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >&2
fi
cmake --build "$build" --target intro -j"$(nproc 2>/dev/null || echo 4)" >&2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

"$build/app/intro" --headless --key 6 --record "$work/record" \
    --snapshot "3=$work/raster_bars.png" --summary "$work/summary.json"

mkdir -p "$root/docs"
cp "$work/record/contact.png" "$root/docs/contact.png"
cp "$work/raster_bars.png" "$root/docs/raster_bars.png"
echo "docs/contact.png and docs/raster_bars.png written"
