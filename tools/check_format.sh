#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that the C++ sources follow .clang-format and that every source file (C++, shell,
# Python, JavaScript, CMake, HTML) starts with its licence line (after a shebang).
set -euo pipefail
cd "$(dirname "$0")/.."
bad=0
mapfile -t cpp < <(git ls-files -co --exclude-standard -- '*.cpp' '*.h' | while read -r f; do [ -f "$f" ] && echo "$f"; done)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if [ ${#cpp[@]} -gt 0 ] && ! clang-format --dry-run --Werror "${cpp[@]}" 2>"$log"; then
  cat "$log" >&2
  echo "check_format: run clang-format -i on the files above" >&2
  bad=1
fi
while read -r f; do
  [ -f "$f" ] || continue
  head -n 3 "$f" | grep -q 'SPDX-License-Identifier: MIT' || { echo "check_format: $f has no 'SPDX-License-Identifier: MIT' line at the top" >&2; bad=1; }
done < <(git ls-files -co --exclude-standard -- '*.cpp' '*.h' '*.sh' '*.py' '*.js' '*.cjs' '*.mjs' '*.cmake' 'CMakeLists.txt' '*.html' 'run' 'test' 'tools/gen_assets' 'tools/deps.sh' ':!:**/node_modules/**')
[ $bad -eq 0 ] && echo "check_format: all good"
exit $bad
