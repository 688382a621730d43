#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The web build in a real browser: builds it, serves it on a free port and plays it in headless
# Chromium (tests/web/browser_test.cjs). The native binary given as $1 draws the headless shop
# that the browser's turned shop is compared with.
# tests/web/webapp_test.cjs then checks it as an installable, offline web app.
# Screenshots: build/web-test/shots/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

missing=()
[ -x /usr/bin/chromium ] || missing+=(chromium)
command -v npm >/dev/null || missing+=(npm)
[ ${#missing[@]} -eq 0 ] || tools/deps.sh "${missing[@]}"

# playwright-core (never its browser download) into an ignored folder, from the tarball in
# tests/web/vendor: no registry is needed.
deps=build/web-test
mkdir -p "$deps"
if ! cmp -s tests/web/package.json "$deps/package.json" || [ ! -d "$deps/node_modules/playwright-core" ]; then
  rm -rf "$deps/vendor" "$deps/node_modules" "$deps/package-lock.json"
  cp -r tests/web/package.json tests/web/vendor "$deps/"
  (cd "$deps" && npm install --offline --no-audit --no-fund --loglevel=error) || {
    echo "FAIL: npm could not install playwright-core from tests/web/vendor (tests/web/package.json)" >&2
    exit 1
  }
fi

platform/web/run.sh --build-only

# The site at / (served as ./run --web serves it), the asset pictures at /ref/ (the test
# compares screenshots with them).
site=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-web.XXXXXX")
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null
  rm -rf "$site" "$site.game" "$site.app"
}
trap cleanup EXIT INT TERM
for f in "$root"/build/web/site/*; do ln -s "$f" "$site/"; done
ln -s "$root/assets" "$site/ref"
# The headless shop (seed 3, $200), served at /headless/shop.png.
mkdir -p "$site/headless/data"
printf 'tavrin-store 1\nb isGameLaunchFirstTime 1\ni isReviewCancle 1\ni Current_Balence 200\nend\n' >"$site/headless/data/store"
printf 'wait 5\ntap 367 234\nwait 1.1\ntap 633 297\nwait 5\nscreenshot shop.png\n' >"$site/headless/shop.qa"
(cd "$site/headless" && TAVRIN_ASSETS="$root/assets" "$1" --headless --seed 3 --data-dir data --script shop.qa >/dev/null)

py=/usr/bin/python3
port=$("$py" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$py" platform/web/serve.py --port "$port" --quiet "$site" >"$site.log" 2>&1 &
server=$!
for _ in $(seq 50); do
  "$py" -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/index.html', timeout=1)" 2>/dev/null && break
  sleep 0.2
done
rm -f "$site.log"

shots="$root/$deps/shots"
rm -rf "$shots" && mkdir -p "$shots"
# The two scripts use browsers of their own: they run side by side.
export NODE_PATH="$root/$deps/node_modules"
node tests/web/browser_test.cjs "http://127.0.0.1:$port" "$shots" >"$site.game" 2>&1 &
game=$!
rc=0
node tests/web/webapp_test.cjs "http://127.0.0.1:$port" >"$site.app" 2>&1 || rc=1
wait $game || rc=1
cat "$site.game" "$site.app"
rm -f "$site.game" "$site.app"
[ $rc = 0 ]
echo "screenshots: $shots"
