#!/usr/bin/env bash
# Cross-builds the Windows program with mingw-w64, runs the suites under Wine and writes
# build-windows/nupeka-2.01-windows-x64.zip. Exits non-zero when anything fails.
#
#   bash scripts/windows.sh            everything
#   bash scripts/windows.sh --prepare  only the packages, Qt and GoogleTest for Windows; prints
#                                      the CMake options that build against them
#
# Qt for Windows and GoogleTest are built once into ${NUPEKA_CACHE:-~/.cache/nupeka}, in folders
# named after their version and build options, and reused by every later run on the machine. A
# folder counts only once its ".complete" file exists: that file is written last.
# NUPEKA_JOBS sets the parallel jobs (default: every core).
set -euo pipefail
# All of it is read before it runs, so editing this file meanwhile cannot change a running build.
{
cd "$(dirname "$0")/.."
root=$PWD
cache=${NUPEKA_CACHE:-$HOME/.cache/nupeka}
out=$root/build-windows
jobs=${NUPEKA_JOBS:-$(nproc)}
toolchain=$root/cmake/mingw-w64.cmake
triple=x86_64-w64-mingw32
prepare_only=0
[ "${1:-}" = --prepare ] && prepare_only=1

step() { printf '\n== %s (%s)\n' "$1" "$(date +%T)"; }

# --- Packages --------------------------------------------------------------------------------

packages=(
    cmake ninja-build dpkg-dev xz-utils zip unzip locales
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n googletest fonts-ipafont-gothic
    gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    wine wine64 xvfb xauth x11-utils openbox
)

install_missing() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return
    echo "Installing: ${missing[*]}"
    if [ "$(id -u)" -ne 0 ]; then
        echo "These packages are missing; run this as root (or with sudo) to install them." >&2
        exit 1
    fi
    DEBIAN_FRONTEND=noninteractive apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Source packages come from the same archive as the machine's binary packages: the Debian entry in
# /etc/apt/sources.list.d is copied once with "Types: deb-src".
enable_sources() {
    local codename entry file=/etc/apt/sources.list.d/nupeka-deb-src.sources
    [ -n "$(apt-cache showsrc qt6-base 2>/dev/null)" ] && return
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    entry=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
        awk -v RS= -v ORS='\n\n' -v suite="$codename" \
            '/(^|\n)Types:[^\n]*[ \t]deb([ \t]|\n|$)/ && $0 ~ "(^|\n)Suites:[^\n]*[ \t]" suite "([ \t]|\n|$)"' |
        sed -E 's/^Types:.*/Types: deb-src/')
    if [ -z "$entry" ]; then
        echo "No Debian entry for $codename in /etc/apt/sources.list.d to take source packages from." >&2
        exit 1
    fi
    echo "Enabling source packages: $file"
    printf '%s\n' "$entry" >"$file"
    apt-get update -qq
}

# --- Qt for Windows --------------------------------------------------------------------------


qt_options=(
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_xml=OFF
    -DFEATURE_concurrent=OFF -DFEATURE_printsupport=OFF -DFEATURE_vulkan=OFF
    -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_opengl_dynamic=OFF
    # The source package carries no tablet header; direct2d stays on: it brings the DirectWrite fonts.
    -DFEATURE_tabletevent=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_freetype=OFF -DFEATURE_system_libpng=OFF -DFEATURE_system_jpeg=OFF
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_md4c=OFF
)

# A cache folder's name: what it is, and a hash of everything that went into it.
cache_key() {
    { printf '%s\n' "$@"; cat "$toolchain"; "$triple-g++-posix" -dumpfullversion; } | sha256sum | cut -c1-12
}

build_qt() {
    local version=${qt_version%%+*} key src work tarball
    key=$(cache_key "$qt_version" "${qt_options[@]}")
    qt_prefix=$cache/qt-$version-mingw-$key
    [ -f "$qt_prefix/.complete" ] && { echo "Qt $version for Windows: $qt_prefix"; return; }

    step "Building Qt $version for Windows into $qt_prefix"
    rm -rf "$qt_prefix"
    work=$cache/work-qt-$key
    rm -rf "$work" && mkdir -p "$work"
    enable_sources
    (cd "$work" && apt-get source --download-only -qq "qt6-base=$qt_version")
    tarball=$(ls "$work"/qt6-base_*.orig.tar.*)
    mkdir "$work/src"
    tar -xf "$tarball" -C "$work/src" --strip-components=1
    cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_INSTALL_PREFIX="$qt_prefix" "${qt_options[@]}" >"$work/configure.log" ||
        { tail -50 "$work/configure.log"; exit 1; }
    echo "Compiling Qt (log: $work/build.log)"
    cmake --build "$work/build" --parallel "$jobs" >"$work/build.log" 2>&1 ||
        { grep -B2 -A20 -m3 'FAILED' "$work/build.log"; exit 1; }
    cmake --install "$work/build" >/dev/null
    # Qt's Japanese buttons (Yes, No, Cancel): the same file as the machine's Qt of this version.
    mkdir -p "$qt_prefix/translations"
    cp /usr/share/qt6/translations/qtbase_ja.qm "$qt_prefix/translations/"
    touch "$qt_prefix/.complete"
    rm -rf "$work"
}

# --- GoogleTest for Windows ------------------------------------------------------------------

gtest_options=(-DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DBUILD_SHARED_LIBS=OFF)

build_gtest() {
    local version key work
    version=$(dpkg-query -W -f='${Version}' googletest)
    key=$(cache_key "$version" "${gtest_options[@]}")
    gtest_prefix=$cache/googletest-${version%%-*}-mingw-$key
    [ -f "$gtest_prefix/.complete" ] && { echo "GoogleTest for Windows: $gtest_prefix"; return; }

    step "Building GoogleTest $version for Windows into $gtest_prefix"
    rm -rf "$gtest_prefix"
    work=$cache/work-googletest-$key
    rm -rf "$work"
    cmake -S /usr/src/googletest -B "$work" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_INSTALL_PREFIX="$gtest_prefix" "${gtest_options[@]}" >/dev/null
    cmake --build "$work" --parallel "$jobs"
    cmake --install "$work" >/dev/null
    touch "$gtest_prefix/.complete"
    rm -rf "$work"
}

step "Packages"
install_missing "${packages[@]}"
# The machine's own Qt builds the tools (moc, rcc) for the Windows Qt: both are the same version.
qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
mkdir -p "$cache"
build_qt
build_gtest

product_options=(
    -DCMAKE_TOOLCHAIN_FILE="$qt_prefix/lib/cmake/Qt6/qt.toolchain.cmake"
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain"
    -DGTest_DIR="$gtest_prefix/lib/cmake/GTest"
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_CROSSCOMPILING_EMULATOR=wine
)
if [ $prepare_only = 1 ]; then
    printf '\nConfigure a Windows build with:\n  cmake -S . -B <folder> -G Ninja'
    printf ' %q' "${product_options[@]}"
    printf '\n'
    exit 0
fi

# --- The editor and the suites ---------------------------------------------------------------

failed=0
step "Building the editor and the suites for Windows into $out/build"
mkdir -p "$out"
# Everything that compiles is built and run; a suite that does not shows as failed in the summary.
if ! bash scripts/build.sh "$out/build" "${product_options[@]}" -- --parallel "$jobs" -- -k 0 2>&1 |
    tee "$out/build.log"; then
    echo "Some targets did not compile (above); the suites' summary lists them as not run." >&2
    failed=1
    # An executable left from an earlier build would run in place of the one that failed.
    sed -nE 's#^FAILED: (.*/)?CMakeFiles/([^/]+)\.dir/.*#\2.exe#p; s#^FAILED: ([^ ]+\.exe).*#\1#p' \
        "$out/build.log" | sort -u | while read -r stale; do rm -f "$out/build/$stale"; done
fi
[ -f "$out/build/nupeka.exe" ] || { echo "nupeka.exe was not built." >&2; exit 1; }

# --- Wine ------------------------------------------------------------------------------------

# Wine takes the ANSI code page from the Unix locale at every start: Japanese needs ja_JP.UTF-8.
if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
    echo "Generating the ja_JP.UTF-8 locale"
    localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi

winpath() { printf 'Z:%s' "${1//\//\\}"; }
mingw_runtime=(libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
runtime_dirs=()
for dll in "${mingw_runtime[@]}"; do
    runtime_dirs+=("$(dirname "$(realpath "$("$triple-g++-posix" -print-file-name="$dll")")")")
done
wine_path="$(winpath "$qt_prefix/bin")"
for d in $(printf '%s\n' "${runtime_dirs[@]}" | sort -u); do wine_path+=";$(winpath "$d")"; done

export WINEPREFIX=$out/wine WINEDEBUG=-all WINEPATH=$wine_path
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
export DISPLAY=:$(head -1 "$display_fd")
openbox >/dev/null 2>&1 &
openbox_pid=$!

step "A fresh Wine prefix in $WINEPREFIX"
rm -rf "$WINEPREFIX"
wineboot -i >/dev/null 2>&1
# Windows lists names with a leading dot like any other; Wine hides them unless told not to.
wine reg add 'HKCU\Software\Wine' /v ShowDotFiles /d Y /f >/dev/null 2>&1
wineserver -w
# One server and its services for every suite: suites that start at the same moment would otherwise
# race to start them, and one may wait a minute.
wineserver -p </dev/null >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1

# --- The suites under Wine -------------------------------------------------------------------

step "The suites under Wine"
ctest --test-dir "$out/build" --output-on-failure -j "$jobs" || failed=1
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

version=$(sed -nE 's/^project\(nupeka VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
name=nupeka-$version-windows-x64
stage=$out/$name
step "Packing $out/$name.zip"
rm -rf "$stage" "$out/$name.zip"
mkdir -p "$stage/platforms" "$stage/styles" "$stage/imageformats" "$stage/translations"
cp "$out/build/nupeka.exe" "$stage/"
cp "$qt_prefix"/bin/Qt6{Core,Gui,Widgets}.dll "$stage/"
cp "$qt_prefix/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$qt_prefix/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
cp "$qt_prefix/plugins/imageformats/qico.dll" "$stage/imageformats/"
cp "$qt_prefix/translations/qtbase_ja.qm" "$stage/translations/"
for dll in "${mingw_runtime[@]}"; do cp "$("$triple-g++-posix" -print-file-name="$dll")" "$stage/"; done
# The licences the DLLs come under, for whoever passes the folder on.
mkdir -p "$stage/licenses"
for licence in LGPL-3 GPL-3; do
    sed 's/$/\r/' "/usr/share/common-licenses/$licence" >"$stage/licenses/$licence.txt"
done
find "$stage" -name '*.dll' -exec "$triple-strip" --strip-unneeded {} +
"$triple-strip" --strip-all "$stage/nupeka.exe"
cat >"$stage/README-windows.txt" <<EOF_README
ヌペカ $version (Windows x64)

このフォルダを好きな場所に置き、nupeka.exe をダブルクリックすると起動します。
インストールは不要です。設定は nupeka.exe と同じフォルダの "option.ini" に保存されます。
文書はシステムのコードページの設定にかかわらず、コードページ 932（シフトJIS）で読み書きします。

Put this folder anywhere and double-click nupeka.exe; nothing is installed. The settings are kept in
"option.ini" beside nupeka.exe. Documents are read and written as code page 932 (Shift_JIS) whatever
the system code page is.

Contents: nupeka.exe; Qt 6 (Qt6Core, Qt6Gui, Qt6Widgets, platforms\qwindows.dll,
styles\qwindowsvistastyle.dll, imageformats\qico.dll, translations\qtbase_ja.qm); the GCC runtime
(libstdc++-6.dll, libgcc_s_seh-1.dll, libwinpthread-1.dll). Qt is under the LGPL version 3, the GCC
runtime under the GPL version 3 with the GCC Runtime Library Exception; licenses\ holds both licences.
EOF_README
# CR LF and a byte order mark, so that any Notepad reads it as UTF-8.
sed -i 's/$/\r/; 1s/^/\xEF\xBB\xBF/' "$stage/README-windows.txt"

# Every DLL a file of the folder imports is in the folder or one of Windows' own.
missing_dlls=$(find "$stage" -iname '*.dll' -o -iname '*.exe' | while read -r pe; do
    "$triple-objdump" -p "$pe" | sed -n 's/^\s*DLL Name: //p'
done | sort -fu | while read -r dll; do
    [[ ${dll,,} == api-ms-win-* ]] && continue # API sets: names the loader maps to system DLLs
    [ -n "$(find "$stage" -maxdepth 1 -iname "$dll")" ] && continue
    [ -n "$(find "$WINEPREFIX/drive_c/windows/system32" -maxdepth 1 -iname "$dll")" ] && continue
    echo "$dll"
done)
if [ -n "$missing_dlls" ]; then
    echo "The package lacks: $missing_dlls" >&2
    failed=1
fi
(cd "$out" && zip -qr9 "$name.zip" "$name")

# The zip as a user gets it: unpacked into a new folder, the editor starts and shows its window.
step "Starting nupeka.exe from the unpacked zip"
trial=$WINEPREFIX/drive_c/users/Public/ヌペカ
rm -rf "$trial" && mkdir -p "$trial"
unzip -q "$out/$name.zip" -d "$trial"
(cd "$trial/$name" && WINEPATH= wine nupeka.exe >/dev/null 2>&1 &)
shown=0
for _ in $(seq 300); do
    windows=$(xwininfo -root -tree 2>/dev/null || true)
    if grep -q '"ヌペカ"' <<<"$windows"; then shown=1; break; fi
    sleep 0.1
done
wineserver -k 2>/dev/null || true
if [ $shown = 1 ]; then echo "The main window opened."; else echo "nupeka.exe showed no window." >&2; failed=1; fi

step "Done"
ls -l "$out/$name.zip"
[ $failed = 0 ] || { echo "Windows build: FAILED (see above)" >&2; exit 1; }
echo "Windows build: all suites passed; $out/$name.zip"
exit 0
}
