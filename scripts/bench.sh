#!/usr/bin/env bash
# Builds the benchmarks in Release into build-bench/, writes the test documents of 1, 10, 50 and 100 MB
# there, runs every benchmark on the offscreen platform and prints one table of the figures against
# the floors measured in the same run. The table is also kept in build-bench/bench-table.md.
# Extra arguments go to the benchmark program (for instance --benchmark_filter=load).
# Exits 0 when every target is met, 2 when one is missed, 1 when something could not be measured.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

dir=build-bench
# The `bench` presets of CMakePresets.json, two jobs at most: the benchmark machines are small, and
# a loaded machine gives no figures.
bash scripts/build.sh --preset bench

"$dir/bench/make_documents" "$dir/documents"
rm -rf "$dir/scratch"

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$PWD/$dir/runtime}
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

status=0
"$dir/bench/nupeka_bench" --documents="$dir/documents" --scratch="$dir/scratch" \
    "$@" >"$dir/bench-table.md" || status=$?
cat "$dir/bench-table.md"
rm -rf "$dir/scratch"
exit "$status"
