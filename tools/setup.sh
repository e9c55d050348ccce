#!/usr/bin/env bash
# Installs what the build needs, where missing (Debian packages as root or
# through sudo; the web page's npm packages into web/node_modules), and says
# what it installs.
#   tools/setup.sh        everything: both targets, their tests, the fuzz
#                         build and the web page
#   tools/setup.sh host   only what the simulated PC and its programs need
set -euo pipefail
cd "$(dirname "$0")/.."
group=${1:-all}

# The host target, its tests and the built-in data's font, the FFmpeg
# libraries of intro --video; INTRO.EXE
# (g++-multilib for the 32-bit headers that g++ -m16 reads); its tests in
# DOSBox under a virtual X display; the fuzz build (clang's libFuzzer); the
# web page's browser tests (Chromium, and Node where there is none).
packages=(g++ cmake make pkg-config libsdl2-dev libadplug-dev libpng-dev zlib1g-dev
          libgtest-dev console-data
          libavcodec-dev libavformat-dev libswresample-dev libavutil-dev)
if [ "$group" != host ]; then
  packages+=(g++-multilib dosbox xvfb xauth xdotool x11-apps imagemagick
             clang libclang-rt-14-dev chromium)
  command -v node >/dev/null || packages+=(nodejs)
  command -v npm >/dev/null || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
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
fi

# The web page's npm packages (the emulator, puppeteer-core for its tests),
# exactly as web/package-lock.json pins them.
if [ "$group" != host ]; then
  if [ ! -f web/node_modules/.package-lock.json ] || [ web/package-lock.json -nt web/node_modules/.package-lock.json ]; then
    echo "Installing npm packages in web/ (npm ci)"
    (cd web && npm ci --no-audit --no-fund)
  fi
fi
