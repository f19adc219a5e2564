#!/usr/bin/env bash
# Builds and runs every test suite. Exits non-zero when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The `default` presets of CMakePresets.json: build/, with the suites.
bash scripts/build.sh --preset default
# Qt keeps its runtime files there, and names the folder it takes instead at every start without it.
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$PWD/build/runtime}
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
ctest --preset default -j "$(nproc)"
