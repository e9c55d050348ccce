#!/usr/bin/env bash
# Sets up, builds and runs the tests: ./tools/test.sh [PRESET...]
#   host  the simulated PC, the intro on it and the host programs
#   dos   INTRO.EXE and its tests in DOSBox against the simulated PC
#   asan  the host suites again under AddressSanitizer and UBSan
#   tsan  the host tests that start threads under ThreadSanitizer
#   fuzz  short runs of the fuzz harnesses (libFuzzer, clang)
# Without arguments: host and dos, both targets. CI runs all five.
# Standard output is the tests' results; setup and the builds write to
# standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(host dos)
tools/setup.sh test
for preset in "${presets[@]}"; do
  echo "== $preset"
  {
    cmake --preset "$preset"
    cmake --build --preset "$preset" -j "$(nproc)"
  } 1>&2
  ctest --preset "$preset" -j "$(nproc)"
done
