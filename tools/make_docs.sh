#!/bin/sh
# Regenerates the README's pictures in docs/ from one headless run of the
# intro on the simulated PC (the key at second 6), with build/app/readme_pictures:
#   docs/raster_bars.png  the frame of one cycle of the bars that lights the
#                         most of the logo (chosen by counting lit pixels)
#   docs/contact.png      the run's stages, full-size frames, two a row
#   docs/bars.png         one cycle of the bars as an animated PNG (FFmpeg's
#                         APNG encoder), every other frame
# docs/web_page.png is the web page test's screenshot
# (build-dos/tests/web/out/web_page.png), copied by hand.
#
# Usage: tools/make_docs.sh [BUILD_DIR]
# BUILD_DIR defaults to build/ (the host preset's). It is configured and the
# program built there first if needed; it needs the FFmpeg libraries. The run
# is deterministic, so the pictures change only when the intro does. The
# build writes to standard error.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >&2
fi
cmake --build "$build" --target readme_pictures -j"$(nproc 2>/dev/null || echo 4)" >&2
"$build/app/readme_pictures" "$root/docs"
