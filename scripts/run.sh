#!/usr/bin/env bash
# Builds and starts the editor. Without a display it runs on a virtual X display, writes a screenshot
# of the main window and keeps the editor running until Ctrl+C.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build -- --target nupeka
app="$PWD/build/nupeka"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$app"
fi

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

"$app" &
editor=$!
trap 'kill "$editor" "$xvfb" 2>/dev/null || true' EXIT INT TERM
sleep 2
shot="$PWD/build/nupeka-screenshot.png"
import -window root "$shot"
echo "No display here: the editor runs on the virtual display $display."
echo "Screenshot of the main window: $shot"
echo "Press Ctrl+C to stop it."
wait "$editor"
