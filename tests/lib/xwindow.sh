# SPDX-License-Identifier: MIT
# Helpers for the tests that play the game in a real window under Xvfb. Sourced (POSIX sh) by a
# test's part inside the X server, which sets `work`, `log` (the game's stderr), `wid` (the
# window) and `pid` (the game) and names itself in `test_name`.

failures=0
# fail TEXT: notes a failure; the test goes on and ends failed
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
# finish: stops the game, keeps the shots in TAVRIN_KEEP_SHOTS=DIR if set, and exits (with the
# game's log after any failure)
finish() {
    [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
    [ -n "${TAVRIN_KEEP_SHOTS:-}" ] && mkdir -p "$TAVRIN_KEEP_SHOTS" && cp "$work"/*.png "$TAVRIN_KEEP_SHOTS/"
    if [ "$failures" -ne 0 ]; then
        echo "--- game log" >&2
        grep -v '^x=' "$log" >&2
        exit 1
    fi
    echo "$test_name: all good"
    exit 0
}

# logged TEXT SECONDS: waits until the game's log has a line with TEXT (fixed string)
logged() {
    i=0
    while [ $i -lt $(($2 * 4)) ]; do
        grep -qF "$1" "$log" && return 0
        sleep 0.25
        i=$((i + 1))
    done
    return 1
}

# geometry: the window's X, Y, WIDTH and HEIGHT
geometry() { eval "$(xdotool getwindowgeometry --shell "$wid")"; }

# shot NAME: the window's area of the screen as NAME.png
shot() {
    geometry
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$work/$1.png"
}

# rmse A B: normalised root-mean-square difference of two pictures (0 same .. 1)
rmse() { compare -metric RMSE "$1" "$2" null: 2>&1 | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p'; }

# click X Y: the left button at design point (X, Y) of the window as it is now (the game is the
# largest 3:4 area of the window, centred)
click() {
    geometry
    cw=$WIDTH ch=$HEIGHT
    if [ $((WIDTH * 4)) -gt $((HEIGHT * 3)) ]; then cw=$(((HEIGHT * 3 + 2) / 4)); else ch=$(((WIDTH * 4 + 1) / 3)); fi
    xdotool mousemove --window "$wid" "$(((WIDTH - cw) / 2 + $1 * cw / 768))" \
        "$(((HEIGHT - ch) / 2 + (1024 - $2) * ch / 1024))" click 1
}
