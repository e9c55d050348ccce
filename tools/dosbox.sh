#!/usr/bin/env bash
# Builds INTRO.EXE (the dos preset) and runs it in a DOSBox window with sound:
#   tools/dosbox.sh [--cycles N|max] [--stay] [--] [WORD...]
# The WORDs are INTRO.EXE's command line (e.g. /# for the music player's
# banner line). DOSBox's settings come from tools/dosbox/intro.conf.in, as
# for the DOSBox tests and the web page: machine vgaonly and its fixed cycles
# unless --cycles says otherwise. --stay leaves DOSBox at the DOS prompt
# when INTRO.EXE has ended (type exit to close it). The exit status is
# INTRO.EXE's exit code. Screenshots (Ctrl+F5) and OPL captures (Ctrl+Alt+F7)
# go to out/dosbox/. Setup and the build write to standard error.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: tools/dosbox.sh [--cycles N|max] [--stay] [--] [WORD...]"

cycles=
stay=false
while [ $# -gt 0 ]; do
  case "$1" in
    --cycles) [ $# -ge 2 ] || { echo "--cycles needs a value" >&2; exit 2; }
              case "$2" in max|auto) cycles=$2 ;; *) cycles="fixed $2" ;; esac
              shift 2 ;;
    --stay) stay=true; shift ;;
    --help|-h) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    --) shift; break ;;
    -*) printf 'tools/dosbox.sh: unknown option %s (words for INTRO.EXE go after --)\n%s\n' "$1" "$usage" >&2
        exit 2 ;;
    *) break ;;
  esac
done

if [ -z "${DISPLAY:-}" ]; then
  echo "no display: DOSBox needs a window (the DOSBox tests run it on Xvfb)" >&2
  exit 1
fi
"$root/tools/setup.sh" dosbox

cd "$root"
{
  cmake --preset dos >/dev/null
  cmake --build --preset dos -j "$(nproc)" --target intro_dos
} 1>&2

work=$(mktemp -d "${TMPDIR:-/tmp}/qvn-dosbox-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/drive" "$work/home" "$root/out/dosbox"
cp build-dos/dos/INTRO.EXE build-dos/dosbox/EXITCODE.BAT "$work/drive/"

# EXITCODE.BAT writes INTRO.EXE's exit code into a file on the drive; the
# echo off before it keeps its command off the screen handed back.
autoexec="INTRO.EXE${*:+ $*}"$'\n@echo off\ncall EXITCODE.BAT EXIT.TXT'
if $stay; then
  autoexec+=$'\necho on'
else
  autoexec+=$'\nexit'
fi
cmake -DOUTPUT="$work/dosbox.conf" -DCYCLES="$cycles" -DCAPTURES_DIR="$root/out/dosbox" \
  -DMOUNT_DIR="$work/drive" -DAUTOEXEC="$autoexec" -P tools/dosbox/dosbox.cmake

# HOME: DOSBox writes a settings file of its own there on its first run.
HOME="$work/home" dosbox -conf "$work/dosbox.conf" >&2

if [[ "$(cat "$work/drive/EXIT.TXT" 2>/dev/null)" =~ ^exit\ code\ ([0-9]+) ]]; then
  exit "${BASH_REMATCH[1]}"
fi
echo "tools/dosbox.sh: DOSBox closed before INTRO.EXE ended" >&2
exit 1
