#!/usr/bin/env bash
# Builds INTRO.EXE (the dos preset) and runs it in a DOSBox window with sound:
#   tools/dosbox.sh [--cycles N|max] [--] [WORD...]
# The WORDs are INTRO.EXE's command line (e.g. /# for the music player's
# banner line). DOSBox's settings come from tools/dosbox/intro.conf.in, as
# for the DOSBox tests and the web page: machine vgaonly and its fixed cycles
# unless --cycles says otherwise. Screenshots (Ctrl+F5) and OPL captures
# (Ctrl+Alt+F7) go to out/dosbox/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

cycles=
while [ $# -gt 0 ]; do
  case "$1" in
    --cycles) [ $# -ge 2 ] || { echo "--cycles needs a value" >&2; exit 2; }
              case "$2" in max|auto) cycles=$2 ;; *) cycles="fixed $2" ;; esac
              shift 2 ;;
    --help|-h) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    --) shift; break ;;
    *) break ;;
  esac
done

"$root/tools/setup.sh"
if [ -z "${DISPLAY:-}" ]; then
  echo "no display: DOSBox needs a window (the DOSBox tests run it on Xvfb)" >&2
  exit 1
fi

cd "$root"
cmake --preset dos >/dev/null
cmake --build --preset dos -j "$(nproc)" --target intro_dos

work=$(mktemp -d "${TMPDIR:-/tmp}/qvn-dosbox-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/drive" "$work/home" "$root/out/dosbox"
cp build-dos/dos/INTRO.EXE "$work/drive/"

cmake -DOUTPUT="$work/dosbox.conf" -DCYCLES="$cycles" -DCAPTURES_DIR="$root/out/dosbox" \
  -DMOUNT_DIR="$work/drive" -DAUTOEXEC="INTRO.EXE${*:+ $*}"$'\nexit' -P tools/dosbox/dosbox.cmake

# HOME: DOSBox writes a settings file of its own there on its first run.
HOME="$work/home" dosbox -conf "$work/dosbox.conf"
