#!/usr/bin/env bash
# Sets up, builds and runs the intro on the simulated PC: ./tools/run.sh [intro options]
# In a window with sound where there is a display; headless otherwise.
# Standard output is the intro's: what setup and the build write goes to
# standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh run
{
  cmake --preset host >/dev/null
  cmake --build --preset host -j "$(nproc)" --target intro
} 1>&2
exec build/app/intro "$@"
