#!/usr/bin/env bash
# Sets up, builds and runs every test: ./tools/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake --preset host
cmake --build --preset host -j "$(nproc)"
ctest --preset host -j "$(nproc)"
