#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs COMMAND on a new Xvfb of screen SCREEN (WxHxDEPTH) and exits with its status.
#   tests/lib/xvfb_run.sh SCREEN COMMAND...
# Unlike `xvfb-run -a`, which takes the first display number without a lock file, the server picks
# its own number (-displayfd), one where every socket it listens on is free: a server of another
# root on the same machine (its own /tmp, the same abstract socket names) is never reached by
# mistake.
set -u
screen=$1
shift
dir=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-xvfb.XXXXXX")
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
server=$!
i=0
until grep -q '[0-9]' "$dir/display" 2>/dev/null; do
    if ! kill -0 $server 2>/dev/null || [ $i -ge 600 ]; then
        echo "xvfb_run: Xvfb did not start: $(cat "$dir/log")" >&2
        kill $server 2>/dev/null
        rm -rf "$dir"
        exit 1
    fi
    sleep 0.1
    i=$((i + 1))
done
DISPLAY=:$(tr -dc 0-9 <"$dir/display")
export DISPLAY
"$@"
status=$?
kill $server 2>/dev/null
wait $server 2>/dev/null
rm -rf "$dir"
exit $status
