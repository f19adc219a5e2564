#!/usr/bin/env bash
# Builds the test suites with sanitizers and runs them. Exits non-zero when a test fails or a
# sanitizer reports.
#   scripts/sanitize.sh          every suite, with AddressSanitizer and UndefinedBehaviorSanitizer,
#                                in build-asan/. Leak detection stays on; only leaks inside the
#                                toolkit and system libraries are suppressed (tests/sanitizer_leaks.supp).
#   scripts/sanitize.sh thread   the core and widget suites with ThreadSanitizer, in build-tsan/; the
#                                user-interface thread and the backup writer share nothing unguarded.
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-address}
case $kind in
address) dir=build-asan ;;
thread) dir=build-tsan ;;
*) echo "usage: $0 [address|thread]" >&2; exit 2 ;;
esac
bash scripts/setup.sh
# Qt keeps its runtime files there, and names the folder it takes instead at every start without it.
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$PWD/$dir/runtime}
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

if [ "$kind" = thread ]; then
    bash scripts/build.sh "$dir" -DCMAKE_BUILD_TYPE=Debug -DNUPEKA_SANITIZE=thread -DNUPEKA_TESTS=ON -- -j 2
    # A report ends the suite with a failure. Qt is not built with ThreadSanitizer, so what it does
    # inside its own threads is not seen; tests/sanitizer_threads.supp names what shows of it anyway.
    export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1:suppressions=$PWD/tests/sanitizer_threads.supp"
    # The suites on a virtual X display test where the window manager puts windows; they have no
    # second thread of ours.
    ctest --test-dir "$dir" --output-on-failure -j 2 --timeout 900 -R '^(core|ui)_'
    exit 0
fi

bash scripts/build.sh "$dir" -DCMAKE_BUILD_TYPE=Debug -DNUPEKA_SANITIZE=ON -DNUPEKA_TESTS=ON -- -j 2
# A suppression matches any frame it is given, and every leak of ours passes through the toolkit's
# event loop further down; with only the innermost frames kept, it matches where the memory was taken.
export ASAN_OPTIONS="detect_leaks=1:malloc_context_size=8:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer_leaks.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Sanitized code runs a few times slower: more time for each suite, two suites at once.
ctest --test-dir "$dir" --output-on-failure -j 2 --timeout 900
