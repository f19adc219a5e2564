#!/usr/bin/env bash
# Builds every test suite into build-asan/ with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs them. Leak detection stays on; only leaks inside the toolkit and system libraries are
# suppressed (tests/sanitizer_leaks.supp). Exits non-zero when a test fails or a sanitizer reports.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
dir=build-asan
bash scripts/build.sh "$dir" -DCMAKE_BUILD_TYPE=Debug -DNUPEKA_SANITIZE=ON -DNUPEKA_TESTS=ON -- -j 2
# A suppression matches any frame it is given, and every leak of ours passes through the toolkit's
# event loop further down; with only the innermost frames kept, it matches where the memory was taken.
export ASAN_OPTIONS="detect_leaks=1:malloc_context_size=8:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer_leaks.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Sanitized code runs a few times slower: more time for each suite, two suites at once.
ctest --test-dir "$dir" --output-on-failure -j 2 --timeout 900
