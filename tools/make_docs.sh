#!/bin/sh
# Regenerates the pictures in docs/ from headless runs of the intro:
#   docs/contact.png      contact sheet of the whole run (key pressed at second 6)
#   docs/raster_bars.png  the frame of the raster bars at virtual second 3
#   docs/example_bars.png the same frame of the example release (examples/),
#                         made with the kit of the dos build in DOS_BUILD_DIR
#
# Usage: tools/make_docs.sh [BUILD_DIR [DOS_BUILD_DIR]]
# BUILD_DIR defaults to build/ (the host preset's), DOS_BUILD_DIR to
# build-dos/ (the dos preset's: the kit needs INTRO.EXE's code image). Each
# is configured and what is needed built there first. The runs are
# deterministic, so the pictures change only when the intro does.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
dos_build=${2:-"$root/build-dos"}

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" --target intro -j"$(nproc 2>/dev/null || echo 4)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

"$build/app/intro" --headless --key 6 --record "$work/record" \
    --snapshot "3=$work/raster_bars.png" --summary "$work/summary.json"

mkdir -p "$root/docs"
cp "$work/record/contact.png" "$root/docs/contact.png"
cp "$work/raster_bars.png" "$root/docs/raster_bars.png"
echo "docs/contact.png and docs/raster_bars.png written"

if [ ! -f "$dos_build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$dos_build" -DQVN_TARGET=dos
fi
cmake --build "$dos_build" --target introkit intro_dos web_page -j"$(nproc 2>/dev/null || echo 4)"
"$dos_build/app/introkit" make --picture "$root/examples/title_picture.txt" \
    --credit-file "$root/examples/credit_line.txt" --music "$root/examples/music.score" -o "$work/example"
"$dos_build/app/introkit" preview "$work/example/INTRO.EXE" --headless --key 6 \
    --snapshot "3=$root/docs/example_bars.png"
echo "docs/example_bars.png written"
