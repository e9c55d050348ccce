#!/usr/bin/env bash
# Installs the Debian packages the build needs, where missing (as root or
# through sudo), and says what it installs.
#   tools/setup.sh        everything: both targets, their tests, the fuzz build
#   tools/setup.sh host   only what the simulated PC and its programs need
set -euo pipefail

# The host target, its tests and the built-in data's font; INTRO.EXE
# (g++-multilib for the 32-bit headers that g++ -m16 reads); its tests in
# DOSBox under a virtual X display.
packages=(g++ cmake make pkg-config libsdl2-dev libadplug-dev libpng-dev zlib1g-dev
          libgtest-dev console-data)
if [ "${1:-all}" != host ]; then
  packages+=(g++-multilib dosbox xvfb xauth xdotool x11-apps imagemagick
             clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing Debian packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null; then
  as_root=(sudo)
else
  echo "Need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
