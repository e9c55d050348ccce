#!/usr/bin/env bash
# Sets up, builds and runs the tests: ./tools/test.sh [PRESET...]
#   host  the simulated PC, the intro on it and the host programs
#   dos   INTRO.EXE and its tests in DOSBox against the simulated PC
#   asan  the host suites again under AddressSanitizer and UBSan
#   tsan  the host tests that start threads under ThreadSanitizer
#   fuzz  short runs of the fuzz harnesses (libFuzzer, clang)
# Without arguments: host and dos, both targets. CI runs all five.
set -euo pipefail
cd "$(dirname "$0")/.."
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(host dos)
tools/setup.sh
for preset in "${presets[@]}"; do
  echo "== $preset"
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$(nproc)"
  ctest --preset "$preset" -j "$(nproc)"
done
