#!/usr/bin/env bash
# Runs a program on a virtual X display of its own, 1280x1024 unless NUPEKA_SCREEN names another size,
# under openbox or under no window manager at all: on_x_display.sh openbox|none program [arguments]. Exits 77, which the suites count
# as skipped, where the display server or the window manager is not installed.
set -euo pipefail
wm=$1
shift
needed=(Xvfb xwininfo xprop)
[ "$wm" = openbox ] && needed+=(openbox)
for tool in "${needed[@]}"; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed (scripts/setup.sh installs it)"
        exit 77
    fi
done

work=$(mktemp -d)
pids=()
finish() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT

# Waits for a file to be there and not empty, written by the process the last one started; fails
# when that process ends first. The bound of a minute is only a safety net against a hang.
await() {
    local pid=${pids[-1]}
    for _ in $(seq 1200); do
        [ -s "$1" ] && return 0
        kill -0 "$pid" 2>/dev/null || { echo "$2 ended at its start" >&2; exit 1; }
        sleep 0.05
    done
    echo "$2 did not start within a minute" >&2
    exit 1
}

# The server picks a free display itself and names it once it takes connections.
Xvfb -displayfd 3 -screen 0 "${NUPEKA_SCREEN:-1280x1024}x24" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
await "$work/display" Xvfb
export DISPLAY=:$(cat "$work/display")

if [ "$wm" = openbox ]; then
    # A window mapped before openbox has finished starting stays unmanaged: wait for its start-up
    # command, which it runs once it manages windows. Its own settings only, never the user's.
    XDG_CONFIG_HOME="$work" openbox --startup "sh -c 'echo ready > $work/wm'" >/dev/null 2>&1 &
    pids+=($!)
    await "$work/wm" openbox
fi

# The X keyboard library passes strndup() names that are not NUL-terminated, with their length; the
# sanitizers' strict string checks take that for an overflow inside the system library.
if [ -n "${ASAN_OPTIONS:-}" ]; then export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"; fi

NUPEKA_WINDOW_MANAGER=$wm "$@"
