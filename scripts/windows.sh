#!/usr/bin/env bash
# Cross-builds the Windows program with mingw-w64, runs the suites under Wine and writes
# build-windows/nupeka-2.01-windows-x64.zip. Exits non-zero, saying what failed, when anything fails.
#
#   bash scripts/windows.sh            everything
#   bash scripts/windows.sh --prepare  only scripts/windows-deps.sh (the packages, Qt and GoogleTest
#                                      for Windows), then prints how to go on by hand
#
# The build, the suites and the zip go through the `windows` presets of CMakePresets.json, as by
# hand; the zip holds what the install() rules declare (cmake/windows-package.cmake). This script adds
# a fresh Wine prefix on a virtual display for the suites, and checks the zip as a user gets it.
# NUPEKA_JOBS sets the parallel jobs (default: every core).
set -eEuo pipefail
trap 'echo "windows.sh: \"$BASH_COMMAND\" failed (line $LINENO, exit status $?)" >&2' ERR
# All of it is read before it runs, so editing this file meanwhile cannot change a running build.
{
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-windows
jobs=${NUPEKA_JOBS:-$(nproc)}
triple=x86_64-w64-mingw32

# Qt's build tools want a UTF-8 locale, and from Qt 6.8 on say so at every run under another one.
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8

step() { printf '\n== %s (%s)\n' "$1" "$(date +%T)"; }
fail() {
    trap - ERR
    echo "$*" >&2
    exit 1
}

variables=$(bash scripts/windows-deps.sh) || fail "Preparing the Windows build failed (above)."
eval "$variables"
export NUPEKA_WINDOWS_QT NUPEKA_WINDOWS_GTEST NUPEKA_WINDOWS_WINEPATH

if [ "${1:-}" = --prepare ]; then
    cat <<EOF

Qt for Windows:         $NUPEKA_WINDOWS_QT
GoogleTest for Windows: $NUPEKA_WINDOWS_GTEST

By hand, from $root, in any shell (the windows presets of CMakeUserPresets.json hold the paths):
  cmake --preset windows && cmake --build --preset windows
  ctest --preset windows     # needs a display and the Wine prefix build-windows/wine (README)
  cpack --preset windows
EOF
    exit 0
fi

# --- The editor and the suites ---------------------------------------------------------------

failed=0
step "Building the editor and the suites for Windows into $out/build"
mkdir -p "$out"
cmake --preset windows >"$out/configure.log" 2>&1 ||
    { cat "$out/configure.log"; fail "Configuring the Windows build failed (above)."; }
# Everything that compiles is built and run; a suite that does not shows as failed in the summary.
if ! cmake --build --preset windows --parallel "$jobs" -- -k 0 2>&1 | tee "$out/build.log"; then
    echo "Some targets did not compile (above); the suites' summary lists them as not run." >&2
    failed=1
    # An executable left from an earlier build would run in place of the one that failed.
    sed -nE 's#^FAILED: (.*/)?CMakeFiles/([^/]+)\.dir/.*#\2.exe#p; s#^FAILED: ([^ ]+\.exe).*#\1#p' \
        "$out/build.log" | sort -u | while read -r stale; do rm -f "$out/build/$stale"; done
fi
[ -f "$out/build/nupeka.exe" ] || fail "nupeka.exe was not built."

# --- Wine ------------------------------------------------------------------------------------

# The same as the `windows` test preset sets for the suites.
export WINEPREFIX=$out/wine WINEDEBUG=-all WINEPATH=$NUPEKA_WINDOWS_WINEPATH
export WINEDLLOVERRIDES="mscoree,mshtml=" # no prompt for Mono or Gecko: nothing here needs them
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8

# A virtual display with a window manager: without one Wine waits about 2 s each time a window closes.
display_fd=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_fd" 2>/dev/null &
xvfb_pid=$!
openbox_pid=
stop_display() {
    wineserver -k 2>/dev/null || true
    [ -n "$openbox_pid" ] && kill "$openbox_pid" 2>/dev/null
    kill "$xvfb_pid" 2>/dev/null
    rm -f "$display_fd"
}
trap stop_display EXIT
for _ in $(seq 100); do [ -s "$display_fd" ] && break; sleep 0.1; done
[ -s "$display_fd" ] || fail "Xvfb did not start."
export DISPLAY=:$(head -1 "$display_fd")
openbox >/dev/null 2>&1 &
openbox_pid=$!

step "A fresh Wine prefix in $WINEPREFIX"
rm -rf "$WINEPREFIX"
wineboot -i >/dev/null 2>&1 || fail "wineboot could not make the Wine prefix $WINEPREFIX."
# Windows lists names with a leading dot like any other; Wine hides them unless told not to.
wine reg add 'HKCU\Software\Wine' /v ShowDotFiles /d Y /f >/dev/null 2>&1 ||
    fail "Wine's ShowDotFiles could not be set in $WINEPREFIX."
wineserver -w
# One server and its services for every suite: suites that start at the same moment would otherwise
# race to start them, and one may wait a minute.
wineserver -p </dev/null >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1

# --- The suites under Wine -------------------------------------------------------------------

step "The suites under Wine"
ctest --preset windows -j "$jobs" || failed=1
# What a suite reports instead of failing: a promise Wine does not keep, a test that cannot run here.
log=$out/build/Testing/Temporary/LastTest.log
reported=$(grep -haE '^\[ WINE     \]|^\[  SKIPPED \] [A-Za-z]|^SKIP   :' "$log" 2>/dev/null |
    sed -E 's/ \([0-9]+ ms\)$//' | sort -u || true)
if [ -n "$reported" ]; then
    echo
    echo "Reported, not failed:"
    printf '%s\n' "$reported" | sed 's/^/  /'
fi

# --- The portable zip ------------------------------------------------------------------------

cpack_value() { sed -nE "s/^set\($1 \"(.*)\"\)\$/\1/p" "$out/build/CPackConfig.cmake"; }
name=$(cpack_value CPACK_PACKAGE_FILE_NAME)
[ -n "$name" ] || fail "$out/build/CPackConfig.cmake names no package."
# The style plugin under the name the machine's Qt gives it (cmake/windows-style.cmake).
style=$(cpack_value CPACK_NUPEKA_STYLE_DLL)
[ -n "$style" ] || fail "$out/build/CPackConfig.cmake names no style plugin."
[ -f "$NUPEKA_WINDOWS_QT/plugins/$style" ] || fail "Qt for Windows has no $style, which the build packs."
zip=$out/$name.zip
step "Packing $zip"
rm -f "$zip"
cpack --preset windows >"$out/package.log" 2>&1 || { cat "$out/package.log"; fail "cpack failed (above)."; }
[ -f "$zip" ] || { cat "$out/package.log"; fail "cpack wrote no $zip."; }

# The zip as a user gets it: unpacked into a new folder with Japanese in its name.
trial=$WINEPREFIX/drive_c/users/Public/ヌペカ
rm -rf "$trial" && mkdir -p "$trial"
unzip -q "$zip" -d "$trial" || fail "$zip does not unpack."
folder=$trial/$name
if [ "$(ls -A "$trial")" != "$name" ]; then
    echo "The zip holds more than the one folder $name: $(ls -A "$trial" | tr '\n' ' ')" >&2
    failed=1
fi

# What the README promises, nothing less and nothing more.
expected="README-windows.txt
Qt6Core.dll
Qt6Gui.dll
Qt6Widgets.dll
imageformats/qico.dll
libgcc_s_seh-1.dll
libstdc++-6.dll
libwinpthread-1.dll
licenses/GPL-3.txt
licenses/LGPL-3.txt
nupeka.exe
platforms/qwindows.dll
$style
translations/qtbase_ja.qm"
contents=$(cd "$folder" && find . -type f | sed 's#^\./##' | LC_ALL=C sort)
if [ "$contents" != "$(LC_ALL=C sort <<<"$expected")" ]; then
    echo "The zip's folder differs from what it should hold (- missing, + not expected):" >&2
    diff <(LC_ALL=C sort <<<"$expected") <(printf '%s\n' "$contents") | grep '^[<>]' |
        sed 's/^</  -/; s/^>/  +/' >&2 || true
    failed=1
fi
for text in README-windows.txt licenses/GPL-3.txt licenses/LGPL-3.txt; do
    [ -f "$folder/$text" ] || continue
    if [ "$(grep -c $'\r$' "$folder/$text")" != "$(wc -l <"$folder/$text")" ]; then
        echo "$text has lines that do not end in CR LF." >&2
        failed=1
    fi
done
grep -qF "${style//\//\\}" "$folder/README-windows.txt" 2>/dev/null ||
    { echo "README-windows.txt does not name ${style//\//\\}." >&2; failed=1; }
[ "$(head -c 3 "$folder/README-windows.txt" 2>/dev/null | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
    { echo "README-windows.txt does not start with a byte order mark." >&2; failed=1; }

pe_files=$(cd "$folder" && find . -iname '*.dll' -o -iname '*.exe')
# Stripped: a DLL keeps only the names of what it imports.
for pe in $pe_files; do
    if "$triple-objdump" -h "$folder/$pe" | grep -q ' \.debug' ||
        [ -n "$("$triple-nm" "$folder/$pe" 2>/dev/null | awk '$(NF-1) != "I"' | head -1)" ]; then
        echo "$pe is not stripped." >&2
        failed=1
    fi
done
# Every DLL a file of the folder imports is in the folder or one of Windows' own.
missing_dlls=$(for pe in $pe_files; do "$triple-objdump" -p "$folder/$pe" | sed -n 's/^\s*DLL Name: //p'; done |
    sort -fu | while read -r dll; do
        [[ ${dll,,} == api-ms-win-* ]] && continue # API sets: names the loader maps to system DLLs
        [ -n "$(find "$folder" -maxdepth 1 -iname "$dll")" ] && continue
        [ -n "$(find "$WINEPREFIX/drive_c/windows/system32" -maxdepth 1 -iname "$dll")" ] && continue
        echo "$dll"
    done)
if [ -n "$missing_dlls" ]; then
    echo "The package lacks: $missing_dlls" >&2
    failed=1
fi

# Started from the unpacked folder, the editor shows its window.
step "Starting nupeka.exe from the unpacked zip"
(cd "$folder" && { WINEPATH= wine nupeka.exe >/dev/null 2>&1 || true; } &)
shown=0
for _ in $(seq 300); do
    windows=$(xwininfo -root -tree 2>/dev/null || true)
    if grep -q '"ヌペカ"' <<<"$windows"; then shown=1; break; fi
    sleep 0.1
done
wineserver -k 2>/dev/null || true
if [ $shown = 1 ]; then echo "The main window opened."; else echo "nupeka.exe showed no window." >&2; failed=1; fi

step "Done"
ls -l "$zip"
[ $failed = 0 ] || fail "Windows build: FAILED (see above)"
echo "Windows build: all suites passed; $zip"
exit 0
}
