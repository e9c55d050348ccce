#!/usr/bin/env bash
# Builds the web page (INTRO.EXE in the browser) and serves it on 127.0.0.1:
#   tools/web.sh [--port N]     (default 8096; 0: any free port)
# Prints the page's address on standard output; setup and the build write
# to standard error. Ctrl-C stops the server.
set -euo pipefail
cd "$(dirname "$0")/.."

port=8096
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port="${2:?--port needs a number}"; shift 2 ;;
    -h|--help) sed -n '2,5s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "tools/web.sh: unknown argument: $1 (try --help)" >&2; exit 2 ;;
  esac
done

tools/setup.sh web
{
  if [ ! -f build-dos/CMakeCache.txt ]; then
    cmake --preset dos >/dev/null
  fi
  cmake --build --preset dos -j "$(nproc)" --target web_page
} 1>&2
if [ ! -f build-dos/web/index.html ]; then
  echo "tools/web.sh: the page was not assembled (web/node_modules missing?): see the build's warning" >&2
  exit 1
fi
exec node web/serve.mjs build-dos/web --port "$port"
