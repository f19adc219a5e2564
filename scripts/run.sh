#!/usr/bin/env bash
# Builds and starts the editor. With a display it opens the window there. Without one it starts the
# editor on a virtual X display of its own, waits for the main window "ヌペカ", writes a screenshot of
# it, prints the screenshot's path and keeps the editor running until Ctrl+C. Exits non-zero, saying
# why, when the editor does not start, shows no window or ends by itself.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The `default` presets of CMakePresets.json: build/.
bash scripts/build.sh --preset default --target nupeka
# The build writes where it put the program (app/CMakeLists.txt).
app=$(cat build/nupeka-path.txt)
[ -x "$app" ] || { echo "run.sh: the build names $app as the program, and there is none." >&2; exit 1; }

# Qt wants a UTF-8 locale for file names, and from Qt 6.8 on says so at every start under another one.
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$app"
fi

work=$(mktemp -d)
# Qt keeps its runtime files there, and names the folder it takes instead at every start.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
fi
xvfb=
editor=
stop() {
    trap - EXIT INT TERM
    # A request to end closes the window as its close box does; the editor then ends by itself.
    if [ -n "$editor" ] && kill -0 "$editor" 2>/dev/null; then
        kill -TERM "$editor" 2>/dev/null || true
        for _ in $(seq 300); do kill -0 "$editor" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$editor" 2>/dev/null || true
    fi
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap stop EXIT
trap 'echo; echo "Stopping the editor."; stop; exit 0' INT TERM HUP

fail() {
    echo "run.sh: $*" >&2
    if [ -s "$work/editor.log" ]; then
        echo "The editor wrote:" >&2
        sed 's/^/  /' "$work/editor.log" >&2
    fi
    exit 1
}

# Each wait below ends on what it waits for, or when the process it waits on has ended; the bound
# (a minute) is only there so that a process that hangs cannot keep the script waiting for ever.
#   alive PID: whether the process still runs.
alive() { kill -0 "$1" 2>/dev/null; }

# The display server and the editor run in sessions of their own, so that Ctrl+C reaches this script
# alone, which ends the editor first and the display after it.
# The server picks a free display itself and writes its number once it takes connections.
setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 600); do
    [ -s "$work/display" ] && break
    alive "$xvfb" || fail "Xvfb ended at its start: $(cat "$work/xvfb.log")"
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb gave no display number within a minute."
export DISPLAY=:$(head -1 "$work/display")

setsid "$app" >"$work/editor.log" 2>&1 &
editor=$!

# The main window: a top-level window named "ヌペカ" on the virtual display.
window=
for _ in $(seq 600); do
    window=$(xwininfo -root -tree 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "ヌペカ".*/\1/p' | head -1)
    [ -n "$window" ] && break
    if ! alive "$editor"; then
        status=0
        wait "$editor" || status=$?
        editor=
        fail "the editor ended (exit status $status) before it showed its window."
    fi
    sleep 0.1
done
[ -n "$window" ] || fail "the editor showed no window \"ヌペカ\" within a minute."

# The window is mapped before it is drawn: take shots until the window's part of the screen is no
# longer one colour.
shot=$PWD/build/nupeka-screenshot.png
geometry=$(xwininfo -id "$window" | awk '
    /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { printf "%dx%d+%d+%d", w, h, x, y }')
drawn=0
for _ in $(seq 600); do
    alive "$editor" || break
    import -window root "$shot" 2>"$work/import.log" || fail "import could not take the screenshot: $(cat "$work/import.log")"
    colours=$(convert "$shot" -crop "$geometry" +repage -format %k info: 2>/dev/null || true)
    if [ "${colours:-0}" -gt 1 ]; then
        drawn=1
        break
    fi
    sleep 0.1
done
if ! alive "$editor"; then
    status=0
    wait "$editor" || status=$?
    editor=
    fail "the editor ended (exit status $status) before its window was drawn."
fi
[ $drawn = 1 ] || fail "the window \"ヌペカ\" stayed blank for a minute; the last screenshot: $shot"

echo "No display here: the editor runs on the virtual display $DISPLAY (process $editor)."
echo "Screenshot of the main window: $shot"
echo "Press Ctrl+C to stop it."
status=0
wait "$editor" || status=$?
editor=
fail "the editor ended by itself (exit status $status)."
