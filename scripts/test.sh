#!/usr/bin/env bash
# Builds and runs every test suite. Exits non-zero when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build -DNUPEKA_TESTS=ON
ctest --test-dir build --output-on-failure -j "$(nproc)"
