#!/usr/bin/env bash
# Builds the fuzz targets into build-fuzz/ with clang and runs each for a given time.
#   scripts/fuzz.sh [-t SECONDS] [-j PARALLEL] [TARGET...]
# SECONDS per target (default 20), PARALLEL targets at once (default 1). Every target when none is
# named. Prints the executions and crashes of each and exits non-zero when any target found a crash,
# a leak or a hang. The corpus grows in build-fuzz/corpus/<target>/, seeded from tests/fuzz/corpus/;
# what makes a target fail is kept in build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=20
parallel=1
while getopts "t:j:" option; do
    case $option in
    t) seconds=$OPTARG ;;
    j) parallel=$OPTARG ;;
    *) echo "usage: $0 [-t SECONDS] [-j PARALLEL] [TARGET...]" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for seeds in tests/fuzz/corpus/*/; do targets+=("$(basename "$seeds")"); done
fi

dir=build-fuzz
# The `fuzz` presets of CMakePresets.json: clang, build-fuzz/.
bash scripts/build.sh --preset fuzz --target "${targets[@]}"

mkdir -p "$dir/artifacts" "$dir/logs"
# Qt keeps its runtime files there, and names the folder it takes instead at every start without it.
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$PWD/$dir/runtime}
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
run_one() {
    local target=$1
    local corpus="$dir/corpus/$target"
    mkdir -p "$corpus"
    cp -n "tests/fuzz/corpus/$target/"* "$corpus/" 2>/dev/null || true
    # A single input that takes 10 s is a hang; 2 GB of memory is exhaustion.
    "$dir/tests/fuzz/$target" "$corpus" "tests/fuzz/corpus/$target" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$dir/artifacts/$target-" >"$dir/logs/$target.log" 2>&1
}

pids=()
names=()
for target in "${targets[@]}"; do
    if [ ! -x "$dir/tests/fuzz/$target" ]; then
        echo "no such fuzz target: $target" >&2
        exit 2
    fi
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do sleep 1; done
    run_one "$target" &
    pids+=($!)
    names+=("$target")
done

failed=0
printf '%-22s %14s %8s %s\n' target executions crashes result
for i in "${!pids[@]}"; do
    target=${names[$i]}
    status=0
    wait "${pids[$i]}" || status=$?
    log="$dir/logs/$target.log"
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    crashes=$(grep -c 'Test unit written to' "$log" || true)
    if [ "$status" -ne 0 ]; then
        failed=1
        [ "$crashes" -eq 0 ] && crashes=1
        printf '%-22s %14s %8s %s\n' "$target" "${runs:-?}" "$crashes" "FAILED (exit $status, see $log)"
        grep -m 5 -E 'ERROR|SUMMARY|Test unit written' "$log" | sed 's/^/    /' || true
    else
        printf '%-22s %14s %8s %s\n' "$target" "${runs:-?}" "$crashes" ok
    fi
done
exit "$failed"
