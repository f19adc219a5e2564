#!/usr/bin/env bash
# Configures and builds into build/, or into the folder given as the first argument.
#   scripts/build.sh [DIR [CMAKE-OPTION...] [-- BUILD-OPTION...]]
# CMake options (-D...) go to the configure step; what follows "--" goes to the build step
# (for instance -j2 --target nupeka).
set -euo pipefail
cd "$(dirname "$0")/.."
# Qt's build tools want a UTF-8 locale, and from Qt 6.8 on say so at every run under another one.
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8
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
