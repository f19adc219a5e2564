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

# The `asan` and `tsan` presets of CMakePresets.json: configure, build and run the suites, two jobs
# at a time, as sanitized code runs a few times slower; each suite gets 900 s.
#   asan: leak detection stays on; a suppression matches any frame it is given, and every leak of
#         ours passes through the toolkit's event loop further down, so with only the innermost
#         frames kept (malloc_context_size=8) it matches where the memory was taken.
#   tsan: a report ends the suite with a failure. Qt is not built with ThreadSanitizer, so what it
#         does inside its own threads is not seen; tests/sanitizer_threads.supp names what shows of
#         it anyway. The suites on a virtual X display, which test where the window manager puts
#         windows and have no second thread of ours, are left out.
# Qt's build tools want a UTF-8 locale, and from Qt 6.8 on say so at every run under another one.
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8
cmake --workflow --preset "${dir#build-}"
