#!/usr/bin/env bash
# The README's run command, both ways, as a user runs it from the work tree:
#   with a display:    `bash scripts/run.sh` opens the main window "ヌペカ" there (a display of this
#                      test's own);
#   without a display: it prints the path of a screenshot that shows the window, not a blank screen,
#                      the editor still runs, and Ctrl+C ends the editor and its virtual display.
# Prints "N passed, N failed" and exits non-zero when a check fails.
set -uo pipefail
cd "$(dirname "$0")/../.."
# xwininfo prints the window's name "ヌペカ" as it is only under a UTF-8 locale.
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8

passed=0
failed=0
check() {
    if [ "$1" = 0 ]; then
        echo "PASS: $2"
        passed=$((passed + 1))
    else
        echo "FAIL: $2" >&2
        failed=$((failed + 1))
    fi
}

work=$(mktemp -d)
pids=()
finish() {
    for pid in "${pids[@]}"; do kill -KILL -- "-$pid" 2>/dev/null || kill -KILL "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap finish EXIT

alive() { kill -0 "$1" 2>/dev/null; }

# Every wait here ends on its event or when the process it watches has ended; the bound of five
# minutes (the first start builds the program) only keeps a hung process from holding CI.
#   wait_for PID SECONDS COMMAND...: until COMMAND succeeds; fails when PID ends first.
wait_for() {
    local pid=$1 bound=$(($2 * 10))
    shift 2
    for _ in $(seq "$bound"); do
        "$@" && return 0
        alive "$pid" || { "$@"; return; }
        sleep 0.1
    done
    return 1
}
#   wait_end PID SECONDS: until PID has ended.
wait_end() {
    for _ in $(seq $(($2 * 10))); do alive "$1" || return 0; sleep 0.1; done
    return 1
}

# The top-level window named "ヌペカ" on the display $1, as its id.
main_window() {
    DISPLAY=$1 xwininfo -root -tree 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "ヌペカ".*/\1/p' | head -1
}
has_main_window() { [ -n "$(main_window "$1")" ]; }

# Ends a process started with `start` as Ctrl+C in its terminal would: SIGINT to its process group.
# Waits for it; sets status to its exit status.
interrupt() {
    kill -INT -- "-$1" 2>/dev/null
    if ! wait_end "$1" 60; then
        kill -KILL -- "-$1" 2>/dev/null
        status="none: still running a minute after"
        return
    fi
    status=0
    wait "$1" 2>/dev/null || status=$?
}

# Started as from a terminal: its own process group, SIGINT not ignored (a shell ignores it in what
# it starts in the background).
start() {
    setsid env --default-signal=INT "$@" &
    started=$!
    pids+=("$started")
}

# --- Without a display -----------------------------------------------------------------------

start env -u DISPLAY -u WAYLAND_DISPLAY bash scripts/run.sh >"$work/headless.out" 2>&1
run=$started
wait_for "$run" 300 grep -q '^Press Ctrl+C' "$work/headless.out"
check $? "without a display, run.sh says the editor runs"
cat "$work/headless.out"

shot=$(sed -n 's/^Screenshot of the main window: //p' "$work/headless.out")
display=$(sed -n 's/^No display here: the editor runs on the virtual display \(:[0-9]*\) .*/\1/p' "$work/headless.out")
editor=$(sed -n 's/.*(process \([0-9]*\))\.$/\1/p' "$work/headless.out")
[ -n "$shot" ] && [ -f "$shot" ]
check $? "the screenshot it names exists ($shot)"

# The screenshot shows the window: its rectangle there has the many colours of a drawn window.
geometry=
if [ -n "$display" ]; then
    window=$(main_window "$display")
    [ -n "$window" ] && geometry=$(DISPLAY=$display xwininfo -id "$window" | awk '
        /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF } END { printf "%dx%d+%d+%d", w, h, x, y }')
fi
[ -n "$geometry" ]
check $? "the window \"ヌペカ\" is on the virtual display ${display:-(none named)}"
colours=0
if [ -n "$geometry" ] && [ -f "$shot" ]; then
    colours=$(convert "$shot" -crop "$geometry" +repage -format %k info: 2>/dev/null || echo 0)
fi
[ "$colours" -ge 16 ]
check $? "the screenshot shows the window ($colours colours in its rectangle $geometry)"

[ -n "$editor" ] && alive "$editor"
check $? "the editor still runs after the screenshot (process ${editor:-none named})"
alive "$run"
check $? "run.sh keeps running with the editor"

interrupt "$run"
[ "$status" = 0 ]
check $? "Ctrl+C ends run.sh (exit status $status)"
[ -n "$editor" ] && ! alive "$editor"
check $? "Ctrl+C ends the editor"
[ -n "$display" ] && ! DISPLAY=$display xwininfo -root >/dev/null 2>&1
check $? "Ctrl+C ends the virtual display"

# --- With a display --------------------------------------------------------------------------

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
pids+=("$xvfb")
wait_for "$xvfb" 60 test -s "$work/display"
check $? "a display of the test's own starts"
display=:$(head -1 "$work/display")

start env DISPLAY="$display" bash scripts/run.sh >"$work/display.out" 2>&1
run=$started
wait_for "$run" 300 has_main_window "$display"
check $? "with a display, run.sh opens the window \"ヌペカ\" there"
alive "$run"
check $? "the editor still runs"
interrupt "$run"
[ "$status" = 0 ]
check $? "Ctrl+C ends the editor (exit status $status)"
[ "$status" = 0 ] || cat "$work/display.out"
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null

echo "run command: $passed passed, $failed failed"
[ "$failed" = 0 ]
