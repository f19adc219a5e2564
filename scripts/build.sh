#!/usr/bin/env bash
# Configures and builds, with a preset of CMakePresets.json or into a folder of one's own.
#   scripts/build.sh --preset NAME [BUILD-OPTION...]
#   scripts/build.sh [DIR [CMAKE-OPTION...] [-- BUILD-OPTION...]]
# The first form configures and builds with the presets NAME (default, release, asan, tsan, fuzz,
# bench, windows). The second configures with Ninja into DIR (build/ by default): CMake options
# (-D...) go to the configure step, what follows "--" to the build step (for instance -j2 --target
# nupeka).
set -euo pipefail
cd "$(dirname "$0")/.."
# Qt's build tools want a UTF-8 locale, and from Qt 6.8 on say so at every run under another one.
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8
if [ "${1:-}" = --preset ]; then
    preset=$2
    shift 2
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" "$@"
    exit
fi
dir=${1:-build}
shift || true
configure=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    configure+=("$1")
    shift
done
[ $# -gt 0 ] && shift
cmake -S . -B "$dir" -G Ninja "${configure[@]}" >/dev/null
cmake --build "$dir" "$@"
