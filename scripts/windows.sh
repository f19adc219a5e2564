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
    cmake ninja-build xz-utils zip locales
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n googletest
    gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    wine wine64 xvfb xauth openbox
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
    apt-cache showsrc qt6-base 2>/dev/null | grep -q '^Package:' && return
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
    cmake --build "$work/build" --parallel "$jobs"
    cmake --install "$work/build" >/dev/null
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
