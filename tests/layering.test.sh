#!/bin/sh
# SPDX-License-Identifier: MIT
# Includes only point down: platform -> screens/levels -> app -> engine. Screens and levels
# reach each other through screen ids (only screens/registry.cpp includes them all), and the
# engine uses nothing but the C++ standard library, stb, zlib and itself. The binary given as $1 is
# not used.
set -eu
cd "$(dirname "$0")/.."
fail=0
bad() {
    echo "layering: $1" >&2
    printf '%s\n' "$2" >&2
    fail=1
}

found=$(grep -rnE '#include "(platform|screens|levels)/' app/ || true)
[ -z "$found" ] || bad "app/ includes a screen, a level or the platform:" "$found"

# A screen or level file includes no other screen or level; its own header is fine.
found=$(grep -rnE '#include "[^"]*(SplashScreen|Main_Screen|Level_Screen|level_[0-9]+)\.h"' screens/ levels/ |
    grep -v '^screens/registry\.cpp:' |
    awk '{ f = $0; sub(/:.*/, "", f); sub(/.*\//, "", f); sub(/\.(cpp|h)$/, "", f)
           inc = $0; sub(/^[^"]*"/, "", inc); sub(/\.h".*/, "", inc); sub(/.*\//, "", inc)
           if (f != inc) print }' || true)
[ -z "$found" ] || bad "screens and levels include each other outside screens/registry.cpp:" "$found"

found=$(grep -rnE '#include "platform/' screens/ levels/ || true)
[ -z "$found" ] || bad "screens/ or levels/ include the platform:" "$found"

# Engine: standard headers (no .h), stb, zlib, and engine headers only.
found=$(grep -rnE '#include' engine/ | grep -vE '#include <[a-z_]+>|#include <stb_[a-z_]+\.h>|#include <zlib\.h>|#include "(engine/)?[a-z_0-9]+\.h"' || true)
[ -z "$found" ] || bad "engine/ includes something other than the standard library, stb, zlib or itself:" "$found"

[ "$fail" -eq 0 ] && echo "layering: includes point down"
exit "$fail"
