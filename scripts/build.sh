#!/usr/bin/env bash
# Configures and builds into build/, or into the folder given as the first argument.
#   scripts/build.sh [DIR [CMAKE-OPTION...] [-- BUILD-OPTION...]]
# CMake options (-D...) go to the configure step; what follows "--" goes to the build step
# (for instance -j2 --target nupeka).
set -euo pipefail
cd "$(dirname "$0")/.."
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
