#!/usr/bin/env bash
# Installs what one of the scripts needs, where missing, and says what it
# installs (Debian packages as root or through sudo; the web page's npm
# packages into web/node_modules):
#   tools/setup.sh run      tools/run.sh: the host target (simulated PC,
#                           intro, hsctool, their tests)
#   tools/setup.sh dosbox   tools/dosbox.sh: that, INTRO.EXE and DOSBox
#   tools/setup.sh web      tools/web.sh: INTRO.EXE and serving its page
#                           (Node and the emulator's npm package)
#   tools/setup.sh test     tools/test.sh and CI: everything, both targets,
#                           their tests, the fuzz build, the browser tests
# Without a group: test. Where dpkg-query and apt-get are, the packages are
# looked up there and apt-get runs only when one is missing. Elsewhere the
# script looks for what each package gives (a command, a pkg-config module,
# a file) and names what is missing. It writes only to standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
exec 1>&2

group=${1:-test}

# What each Debian package gives the build, as KIND:WHAT:
#   command:NAME   a program on PATH          pc:NAME   a pkg-config module
#   file:PATH      a file                     m16:      g++ -m16 finds its headers
#   fuzzer:        clang's libFuzzer runtime
declare -A gives=(
  [g++]=command:g++ [cmake]=command:cmake [make]=command:make [pkg-config]=command:pkg-config
  [libsdl2-dev]=pc:sdl2 [libadplug-dev]=pc:adplug [libpng-dev]=pc:libpng [zlib1g-dev]=pc:zlib
  [libgtest-dev]=pc:gtest [console-data]=file:/usr/share/consolefonts/default8x16.psf.gz
  [libavcodec-dev]=pc:libavcodec [libavformat-dev]=pc:libavformat
  [libswresample-dev]=pc:libswresample [libavutil-dev]=pc:libavutil
  [g++-multilib]=m16: [dosbox]=command:dosbox [xvfb]=command:Xvfb [xauth]=command:xauth
  [xdotool]=command:xdotool [x11-apps]=command:xwd [imagemagick]=command:convert
  [clang]=command:clang [libclang-rt-14-dev]=fuzzer: [chromium]=command:chromium
  [nodejs]=command:node [npm]=command:npm [emscripten]=command:em++
)

# The host target and its tests; the built-in data's font; intro --video's
# FFmpeg libraries.
host=(g++ cmake make pkg-config libsdl2-dev libadplug-dev libpng-dev zlib1g-dev libgtest-dev console-data
      libavcodec-dev libavformat-dev libswresample-dev libavutil-dev)
# INTRO.EXE: the dos preset's host tools (without SDL, FFmpeg and the host
# tests) and g++-multilib, for the 32-bit headers that g++ -m16 reads.
dos=(g++ cmake make pkg-config libadplug-dev libpng-dev zlib1g-dev console-data g++-multilib)
case "$group" in
  run)    packages=("${host[@]}") ;;
  dosbox) packages=("${host[@]}" g++-multilib dosbox) ;;
  # The dos build makes the kit in WebAssembly for the page with emscripten.
  web)    packages=("${dos[@]}" nodejs npm emscripten) ;;
  # INTRO.EXE's tests in DOSBox under a virtual X display; the fuzz build
  # (clang's libFuzzer); the browser tests in Chromium; the kit in
  # WebAssembly (emscripten) and its test under Node.
  test)   packages=("${host[@]}" g++-multilib dosbox xvfb xauth xdotool x11-apps imagemagick
                    clang libclang-rt-14-dev chromium nodejs npm emscripten) ;;
  *) echo "tools/setup.sh: unknown group '$group': run, dosbox, web or test"; exit 2 ;;
esac

has() { command -v "$1" >/dev/null 2>&1; }

# Whether what package $1 gives is there.
present() {
  local kind=${gives[$1]%%:*} what=${gives[$1]#*:}
  case "$kind" in
    command) has "$what" ;;
    pc)      has pkg-config && pkg-config --exists "$what" ;;
    file)    [ -f "$what" ] ;;
    m16)     has g++ && printf '#include <stdint.h>\n' | g++ -m16 -x c++ -fsyntax-only - 2>/dev/null ;;
    fuzzer)  has clang && [ -n "$(clang --print-runtime-dir 2>/dev/null)" ] &&
               [ -f "$(clang --print-runtime-dir)/libclang_rt.fuzzer-x86_64.a" ] ;;
  esac
}

# How present() looks for it, for a message.
described() {
  local kind=${gives[$1]%%:*} what=${gives[$1]#*:}
  case "$kind" in
    command) echo "the command $what" ;;
    pc)      echo "the pkg-config module $what" ;;
    file)    echo "the file $what" ;;
    m16)     echo "g++ -m16 with the 32-bit C headers" ;;
    fuzzer)  echo "clang's libFuzzer runtime" ;;
  esac
}

missing=()
if has dpkg-query && has apt-get; then
  for p in "${packages[@]}"; do
    case "$p" in
      # Node from elsewhere (nvm, a tarball) serves as well as Debian's.
      nodejs|npm) present "$p" || missing+=("$p") ;;
      *) dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p") ;;
    esac
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing Debian packages: ${missing[*]}"
    if [ "$(id -u)" -eq 0 ]; then
      as_root=()
    elif has sudo; then
      as_root=(sudo)
    else
      echo "Need root or sudo to install: ${missing[*]}"
      exit 1
    fi
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
else
  for p in "${packages[@]}"; do
    present "$p" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "tools/setup.sh: missing (and no dpkg-query and apt-get here to install them):"
    for p in "${missing[@]}"; do
      echo "  $(described "$p") (Debian package $p)"
    done
    exit 1
  fi
fi

# The web page's npm packages, exactly as web/package-lock.json pins them:
# for serving the page only the emulator, for the tests also their
# development packages (puppeteer-core). A stamp says which were installed.
case "$group" in
  web)  npm_kind=production; npm_args=(--omit=dev) ;;
  test) npm_kind=development; npm_args=() ;;
  *)    exit 0 ;;
esac
stamp=web/node_modules/.qvn-npm-install
if [ ! -f "$stamp" ] || [ web/package-lock.json -nt "$stamp" ] ||
   { [ "$npm_kind" = development ] && [ "$(cat "$stamp")" != development ]; }; then
  echo "Installing npm packages in web/ (npm ci${npm_args[*]:+ ${npm_args[*]}})"
  (cd web && npm ci --no-audit --no-fund "${npm_args[@]}")
  echo "$npm_kind" > "$stamp"
fi
