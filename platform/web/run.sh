#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the browser version into build/web (the web site: build/web/site) and serves it on
# http://localhost:8080 with platform/web/serve.py (pre-compressed files, cache headers).
#   platform/web/run.sh [--build-only] [--port N]
set -euo pipefail
cd "$(dirname "$0")/../.."

build_only=0
port=8080
while [ $# -gt 0 ]; do
  case $1 in
    --build-only) build_only=1 ;;
    --port)
      [ $# -ge 2 ] || { echo "run --web: --port needs a number" >&2; exit 2; }
      port=$2
      shift ;;
    --port=*) port=${1#--port=} ;;
    -h|--help)
      echo "usage: ./run --web [--build-only] [--port N]"
      exit 0 ;;
    *) echo "run --web: unknown option $1 (try --help)" >&2; exit 2 ;;
  esac
  shift
done
case $port in ''|*[!0-9]*) echo "run --web: --port needs a number, not '$port'" >&2; exit 2 ;; esac

# Debian packages the web build needs.
tools/deps.sh web

# Emscripten's JavaScript optimiser finds its node modules (acorn) here.
export NODE_PATH=/usr/share/nodejs
out=build/web
# stb is header-only and portable; the cross build takes it from the machine's copy. -O2, not
# the -O3 of Release: as fast here, a little smaller (the link shrinks it further, web.cmake);
# -Os code is 15 % smaller but makes a screen's start about twice as long.
emcmake cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DSTB_INCLUDE_DIR=/usr/include/stb >/dev/null
cmake --build "$out" --target tavrin_web_site -j "${JOBS:-$(nproc)}"
echo "web site: $PWD/$out/site/ (open index.html through a web server)"

[ $build_only = 1 ] && exit 0
echo "Serving the game on http://localhost:$port/ (Ctrl+C stops)"
exec /usr/bin/python3 platform/web/serve.py --port "$port" "$out/site"
