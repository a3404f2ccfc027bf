#!/usr/bin/env bash
# Installs the Debian packages a task needs, only those that are missing, quietly: apt's output
# is shown only when it fails.
# Usage: scripts/deps.sh build|test|bench|fuzz|windows|windows-app ...
# SIFROVANIE_NO_APT=1 installs nothing. Then, and on a machine without dpkg-query (not Debian),
# the tools and files the missing packages would bring are looked for instead: the script goes on
# when they are found and stops, naming them, when they are not.
set -euo pipefail

packages=()
for task in "$@"; do
    case "$task" in
    # libxkbcommon-dev: Qt's CMake package looks for it and reports it missing otherwise.
    build) packages+=(g++ cmake ninja-build qt6-base-dev libxcb1-dev libxkbcommon-dev
                      qt6-translations-l10n fonts-dejavu-core) ;;
    # python3-pyatspi, at-spi2-core, dbus-x11: the multi-line box read over AT-SPI; openbox,
    # x11-utils and xdotool: the window typed at through the X server under a window manager.
    test) packages+=(g++ cmake ninja-build qt6-base-dev libxcb1-dev libxkbcommon-dev
                     qt6-translations-l10n fonts-dejavu-core libgtest-dev clang-format xvfb xauth
                     python3-pyatspi at-spi2-core dbus-x11 xdotool openbox x11-utils) ;;
    bench) packages+=(libbenchmark-dev) ;;
    fuzz) packages+=(clang libclang-rt-14-dev) ;;
    windows) packages+=(cmake ninja-build googletest g++-mingw-w64-x86-64-posix wine wine64) ;;
    # The whole program for Windows: its tests on a virtual display with a window manager, Wine's
    # Tahoma, Qt's Slovak translation, the zip and the NSIS installer.
    windows-app) packages+=(cmake ninja-build googletest g++-mingw-w64-x86-64-posix wine wine64 xz-utils
                            xvfb xauth x11-utils openbox fonts-wine qt6-translations-l10n zip unzip nsis) ;;
    *) echo "deps.sh: unknown task '$task'" >&2; exit 2 ;;
    esac
done
[ ${#packages[@]} -gt 0 ] || exit 0
mapfile -t packages < <(printf '%s\n' "${packages[@]}" | sort -u)

# Without dpkg (another Linux, or SIFROVANIE_NO_APT=1) a package counts as present when what it
# brings is found: a command on PATH, a CMake package where find_package looks, or a file. A
# package not in this table cannot be checked that way and is taken as present.
probes='
g++                         command c++ g++
cmake                       command cmake
ninja-build                 command ninja
qt6-base-dev                cmake Qt6
libxcb1-dev                 file /usr/include/xcb/xcb.h /usr/local/include/xcb/xcb.h
libxkbcommon-dev            file /usr/include/xkbcommon/xkbcommon.h /usr/local/include/xkbcommon/xkbcommon.h
fonts-dejavu-core           file /usr/share/fonts/*/DejaVuSans.ttf /usr/share/fonts/*/*/DejaVuSans.ttf
libgtest-dev                cmake GTest
libbenchmark-dev            cmake benchmark
clang-format                command clang-format
clang                       command clang++
libclang-rt-14-dev          file /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a
xvfb                        command xvfb-run
xauth                       command xauth
x11-utils                   command xprop
xz-utils                    command xz
openbox                     command openbox
xdotool                     command xdotool
dbus-x11                    command dbus-launch
at-spi2-core                file /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher
python3-pyatspi             file /usr/lib/python3/dist-packages/pyatspi/__init__.py
wine                        command wine
wine64                      command wine64
googletest                  file /usr/src/googletest/googletest/CMakeLists.txt
g++-mingw-w64-x86-64-posix  command x86_64-w64-mingw32-g++-posix
zip                         command zip
unzip                       command unzip
nsis                        command makensis
'

# A CMake package where find_package looks: CMAKE_PREFIX_PATH first, then the usual prefixes.
hasCMakePackage() {
    local name=$1 prefix dir
    local prefixes=()
    IFS=: read -ra prefixes <<<"${CMAKE_PREFIX_PATH:-}"
    for prefix in "${prefixes[@]}" /usr/local /usr /opt/*; do
        for dir in "$prefix"/lib/cmake/"$name" "$prefix"/lib64/cmake/"$name" "$prefix"/lib/*/cmake/"$name" \
            "$prefix"/share/cmake/"$name"; do
            [ -e "$dir/${name}Config.cmake" ] || [ -e "$dir/${name,,}-config.cmake" ] && return 0
        done
    done
    return 1
}

# Prints what was looked for and returns 1 when it is not there; returns 2 for a package that
# cannot be checked.
probe() {
    local package kind what item
    read -r package kind what < <(awk -v p="$1" '$1 == p' <<<"$probes") || return 2
    case "$kind" in
    command) for item in $what; do command -v "$item" >/dev/null && return 0; done ;;
    cmake) hasCMakePackage "$what" && return 0 ;;
    file) for item in $what; do [ -e "$item" ] && return 0; done ;;
    esac
    echo "$kind ${what%% *}"
    return 1
}

missing=()
noApt=${SIFROVANIE_NO_APT:-}
[ "$noApt" = 0 ] && noApt=
if command -v dpkg-query >/dev/null; then
    declare -A installed=()
    while read -r p status; do
        [ "$status" != "install ok installed" ] || installed[$p]=1
    done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
    for p in "${packages[@]}"; do
        [ -n "${installed[$p]:-}" ] || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && exit 0
    command -v apt-get >/dev/null || noApt=1
else
    missing=("${packages[@]}")
    noApt=1
fi

if [ -n "$noApt" ]; then
    absent=() unchecked=()
    for p in "${missing[@]}"; do
        status=0
        sought=$(probe "$p") || status=$?
        case $status in
        0) ;;
        2) unchecked+=("$p") ;;
        *) absent+=("$sought (Debian: $p)") ;;
        esac
    done
    if [ ${#absent[@]} -gt 0 ]; then
        echo "deps.sh: installing nothing, and these are missing:" >&2
        printf '    %s\n' "${absent[@]}" >&2
        echo "Install them (commands on PATH, CMake packages under CMAKE_PREFIX_PATH or /usr), or unset SIFROVANIE_NO_APT on Debian." >&2
        exit 1
    fi
    if [ ${#unchecked[@]} -gt 0 ]; then
        echo "deps.sh: installing nothing; taken as present, not checked: ${unchecked[*]}" >&2
    fi
    exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        echo "deps.sh: missing Debian packages ${missing[*]}; install them as root, or set SIFROVANIE_NO_APT=1" >&2
        exit 1
    fi
    sudo=(sudo)
fi
echo "Installing Debian packages: ${missing[*]}"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { "${sudo[@]}" apt-get update -q &&
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -q --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "deps.sh: apt-get failed; its output is above" >&2
    exit 1
fi
