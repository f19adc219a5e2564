#!/usr/bin/env bash
# What the Windows build needs on this machine, once: the packages (mingw-w64, Wine, Xvfb), the
# ja_JP.UTF-8 locale, and Qt for Windows and GoogleTest for Windows built into
# ${NUPEKA_CACHE:-~/.cache/nupeka}, in folders named after their version and build options and reused
# by every later run on the machine. A folder counts only once its ".complete" file exists: that file
# is written last. NUPEKA_JOBS sets the parallel jobs (default: every core).
#
# It writes the `windows` presets with the cache's paths to CMakeUserPresets.json (below), so that
# `cmake --preset windows` works in any shell. Progress goes to the error stream; the standard output
# gets the same variables that those presets set, as shell commands:
#
#   eval "$(bash scripts/windows-deps.sh)"
#
# Exits non-zero, saying what failed, when anything fails.
set -eEuo pipefail
trap 'echo "windows-deps.sh: \"$BASH_COMMAND\" failed (line $LINENO, exit status $?)" >&2' ERR
# All of it is read before it runs, so editing this file meanwhile cannot change a running build.
{
cd "$(dirname "$0")/.."
root=$PWD
exec 3>&1 1>&2
cache=${NUPEKA_CACHE:-$HOME/.cache/nupeka}
jobs=${NUPEKA_JOBS:-$(nproc)}
toolchain=$root/cmake/mingw-w64.cmake
triple=x86_64-w64-mingw32
source scripts/apt-sources.sh

step() { printf '\n== %s (%s)\n' "$1" "$(date +%T)"; }
fail() {
    trap - ERR
    echo "$*" >&2
    exit 1
}

# --- Packages --------------------------------------------------------------------------------

packages=(
    cmake ninja-build dpkg-dev xz-utils unzip locales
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
    [ "$(id -u)" -eq 0 ] || fail "These packages are missing; run this as root (or with sudo) to install them."
    DEBIAN_FRONTEND=noninteractive apt-get update -qq || fail "apt-get update failed (above)."
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" ||
        fail "Installing ${missing[*]} failed (above)."
}

# Source packages come from the same archive as the machine's binary packages (scripts/apt-sources.sh).
enable_sources() {
    local codename file
    [ -n "$(apt-cache showsrc qt6-base 2>/dev/null)" ] && return
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    file=$(write_deb_src /etc/apt "$codename") || fail "Source packages cannot be enabled (above)."
    echo "Enabling source packages: $file"
    apt-get update -qq || fail "apt-get update failed after $file was written (above)."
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

# Builds Qt in $work/build, saying once a minute how far it is; sets qt_status to the build's exit
# status.
compile_qt() {
    local pid started=$SECONDS said=0 step
    cmake --build "$work/build" --parallel "$jobs" >"$work/build.log" 2>&1 &
    pid=$!
    while kill -0 "$pid" 2>/dev/null; do
        sleep 1
        if [ $((SECONDS - started)) -ge $(((said + 1) * 60)) ]; then
            said=$((said + 1))
            # Ninja logs each step as "[done/all] ...".
            step=$(tail -c 4096 "$work/build.log" | grep -ao '^\[[0-9]*/[0-9]*\]' | tail -1 | tr -d '[]' || true)
            echo "  still compiling Qt: $said min${step:+, step ${step%/*} of ${step#*/}}"
        fi
    done
    qt_status=0
    wait "$pid" || qt_status=$?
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
    # As root apt fetches as its sandbox user _apt, which cannot write to the cache folder: it says so
    # and fetches as root. Root from the start says nothing.
    local sandbox=()
    [ "$(id -u)" -eq 0 ] && sandbox=(-o APT::Sandbox::User=root)
    (cd "$work" && apt-get source --download-only -qq "${sandbox[@]}" "qt6-base=$qt_version") ||
        fail "The source package qt6-base=$qt_version could not be downloaded (above)."
    tarball=$(ls "$work"/qt6-base_*.orig.tar.*) || fail "apt-get source left no qt6-base_*.orig.tar.* in $work."
    mkdir "$work/src"
    tar -xf "$tarball" -C "$work/src" --strip-components=1
    cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_INSTALL_PREFIX="$qt_prefix" "${qt_options[@]}" >"$work/configure.log" 2>&1 ||
        { tail -50 "$work/configure.log"; fail "Configuring Qt failed (log: $work/configure.log)."; }
    echo "Compiling Qt once for this machine (log: $work/build.log); 5 to 25 minutes, after which it is kept."
    compile_qt
    [ "$qt_status" = 0 ] ||
        { grep -B2 -A20 -m3 'FAILED' "$work/build.log" || true; fail "Compiling Qt failed (log: $work/build.log)."; }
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

# Wine takes the ANSI code page from the Unix locale at every start: Japanese needs ja_JP.UTF-8.
if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
    echo "Generating the ja_JP.UTF-8 locale"
    localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi

# The machine's own Qt builds the tools (moc, rcc) for the Windows Qt: both are the same version.
qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
mkdir -p "$cache"
build_qt
build_gtest

# Wine finds the DLLs the programs of the build folder load in Qt's bin folder and the GCC runtime's.
winpath() { printf 'Z:%s' "${1//\//\\}"; }
wine_path=$(winpath "$qt_prefix/bin")
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    file=$("$triple-g++-posix" -print-file-name="$dll")
    [ -f "$file" ] || fail "$triple-g++-posix does not know where $dll is."
    dir=$(winpath "$(dirname "$(realpath "$file")")")
    [[ ";$wine_path;" == *";$dir;"* ]] || wine_path+=";$dir"
done

# The `windows` presets with this machine's paths, so that `cmake --preset windows` works in any
# shell: CMakeUserPresets.json beside CMakePresets.json, which git ignores. One that this script did
# not write is left alone.
json() {
    local text=${1//\\/\\\\}
    printf '"%s"' "${text//\"/\\\"}"
}
user_presets=$root/CMakeUserPresets.json
if [ -f "$user_presets" ] && ! grep -q '"writtenBy": "scripts/windows-deps.sh"' "$user_presets"; then
    echo "$user_presets is not this script's: left as it is, without the windows presets."
else
    cat >"$user_presets" <<EOF
{
  "version": 6,
  "vendor": {"nupeka": {"writtenBy": "scripts/windows-deps.sh"}},
  "configurePresets": [
    {
      "name": "windows",
      "displayName": "Windows x64: mingw-w64, the suites under Wine",
      "inherits": "windows-base",
      "environment": {
        "NUPEKA_WINDOWS_QT": $(json "$qt_prefix"),
        "NUPEKA_WINDOWS_GTEST": $(json "$gtest_prefix"),
        "NUPEKA_WINDOWS_WINEPATH": $(json "$wine_path")
      }
    }
  ],
  "buildPresets": [{"name": "windows", "configurePreset": "windows"}],
  "testPresets": [{"name": "windows", "inherits": "windows-base", "configurePreset": "windows"}],
  "packagePresets": [{"name": "windows", "inherits": "windows-base", "configurePreset": "windows"}]
}
EOF
fi

printf 'export NUPEKA_WINDOWS_QT=%q NUPEKA_WINDOWS_GTEST=%q NUPEKA_WINDOWS_WINEPATH=%q\n' \
    "$qt_prefix" "$gtest_prefix" "$wine_path" >&3
exit 0
}
