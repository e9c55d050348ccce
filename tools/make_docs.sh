#!/bin/sh
# Regenerates the README's pictures in docs/ from headless runs of the intro
# on the simulated PC (the key at second 6), with build/app/readme_pictures:
#   docs/raster_bars.png  the frame of one cycle of the bars that lights the
#                         most of the logo (chosen by counting lit pixels)
#   docs/contact.png      the run's stages, full-size frames, two a row
#   docs/bars.png         one cycle of the bars as an animated PNG (FFmpeg's
#                         APNG encoder), every other frame
#   docs/example_bars.png the example release (examples/) at virtual second 3,
#                         made with the kit of the dos build in DOS_BUILD_DIR
# docs/web_page.png is the web page test's screenshot
# (build-dos/tests/web/out/web_page.png), and docs/make_page.png the make
# page test's (build-dos/tests/web/make_out/make_page.png), copied by hand.
#
# Usage: tools/make_docs.sh [BUILD_DIR [DOS_BUILD_DIR]]
# BUILD_DIR defaults to build/ (the host preset's; it needs the FFmpeg
# libraries), DOS_BUILD_DIR to build-dos/ (the dos preset's: the kit needs
# INTRO.EXE's code image). Each is configured and what is needed built there
# first. The runs are deterministic, so the pictures change only when the
# intro does. The builds write to standard error.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
dos_build=${2:-"$root/build-dos"}

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >&2
fi
cmake --build "$build" --target readme_pictures -j"$(nproc 2>/dev/null || echo 4)" >&2
"$build/app/readme_pictures" "$root/docs"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

if [ ! -f "$dos_build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$dos_build" -DQVN_TARGET=dos >&2
fi
cmake --build "$dos_build" --target introkit intro_dos web_page -j"$(nproc 2>/dev/null || echo 4)" >&2
"$dos_build/app/introkit" make --picture "$root/examples/title_picture.txt" \
    --credit-file "$root/examples/credit_line.txt" --music "$root/examples/music.score" -o "$work/example" >&2
"$dos_build/app/introkit" preview "$work/example/INTRO.EXE" --headless --key 6 \
    --snapshot "3=$root/docs/example_bars.png" >&2
echo "docs/example_bars.png written" >&2
