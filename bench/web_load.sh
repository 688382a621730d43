#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Web load benchmark: serves a web build and measures it in headless Chromium (bench/web_load.cjs)
# and with Lighthouse (mobile). Not a test: it prints figures.
#   bench/web_load.sh [--site DIR] [--plain] [--runs N] [--locale TAG] [--no-lighthouse]
# --site DIR   the folder to serve (default build/web/site, built by platform/web/run.sh)
# --plain      serve with python3 -m http.server (no compression) instead of platform/web/serve.py
# --locale TAG the browser's language (default en-US): the game's language follows it
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
site="$root/build/web/site"
plain=0
runs=3
locale=en-US
lighthouse=1
while [ $# -gt 0 ]; do
  case $1 in
    --site) site=$(cd "$2" && pwd); shift ;;
    --plain) plain=1 ;;
    --runs) runs=$2; shift ;;
    --locale) locale=$2; shift ;;
    --no-lighthouse) lighthouse=0 ;;
    *) echo "web_load.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
[ -f "$site/index.html" ] || { echo "web_load.sh: no index.html in $site (build with platform/web/run.sh --build-only)" >&2; exit 2; }

deps="$root/build/bench"
mkdir -p "$deps"
if ! cmp -s "$root/bench/package.json" "$deps/package.json" || [ ! -d "$deps/node_modules/lighthouse" ]; then
  cp "$root/bench/package.json" "$deps/package.json"
  (cd "$deps" && npm install --no-audit --no-fund --loglevel=error)
fi

py=/usr/bin/python3
port=$("$py" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
if [ $plain = 1 ]; then
  "$py" -m http.server "$port" --bind 127.0.0.1 --directory "$site" >/dev/null 2>&1 &
else
  "$py" "$root/platform/web/serve.py" --port "$port" --quiet "$site" &
fi
server=$!
trap 'kill $server 2>/dev/null' EXIT INT TERM
for _ in $(seq 50); do
  "$py" -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/index.html', timeout=1)" 2>/dev/null && break
  sleep 0.2
done
url="http://127.0.0.1:$port"
echo "site: $site ($([ $plain = 1 ] && echo 'python3 -m http.server' || echo 'platform/web/serve.py'))"
NODE_PATH="$deps/node_modules" node "$root/bench/web_load.cjs" "$url" "$runs" "$locale"

if [ $lighthouse = 1 ]; then
  report=$(mktemp "${TMPDIR:-/tmp}/tavrin-lh.XXXXXX.json")
  CHROME_PATH=/usr/bin/chromium node "$deps/node_modules/lighthouse/cli/index.js" "$url/index.html" \
    --chrome-flags="--headless=new --no-sandbox" --only-categories=performance,accessibility,best-practices,seo \
    --output=json --output-path="$report" --quiet
  node -e '
    const r = require(process.argv[1]);
    const c = r.categories, a = r.audits;
    const s = (k) => Math.round(c[k].score * 100);
    console.log(`Lighthouse ${r.lighthouseVersion} mobile: performance ${s("performance")}, accessibility ${s("accessibility")}, best practices ${s("best-practices")}, SEO ${s("seo")}`);
    console.log(`  FCP ${a["first-contentful-paint"].displayValue}, LCP ${a["largest-contentful-paint"].displayValue}, TBT ${a["total-blocking-time"].displayValue}, CLS ${a["cumulative-layout-shift"].displayValue}`);
    for (const k of Object.keys(c)) for (const ref of c[k].auditRefs)
      if (ref.weight > 0 && a[ref.id].score !== null && a[ref.id].score < 1) console.log(`  ${k}: ${ref.id} ${a[ref.id].score}`);
  ' "$report"
  rm -f "$report"
fi
