#!/usr/bin/env bash
# Sets up, builds and runs the intro on the simulated PC: ./tools/run.sh [intro options]
# In a window with sound where there is a display; headless otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh host
cmake --preset host >/dev/null
cmake --build --preset host -j "$(nproc)" --target intro
exec build/app/intro "$@"
