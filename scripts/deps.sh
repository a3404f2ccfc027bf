#!/usr/bin/env bash
# Installs the Debian packages a task needs, only those that are missing.
# Usage: scripts/deps.sh build|test|bench|fuzz|windows|windows-app ...
set -euo pipefail

packages=()
for task in "$@"; do
    case "$task" in
    # libxkbcommon-dev: Qt's CMake package looks for it and reports it missing otherwise.
    build) packages+=(g++ cmake ninja-build qt6-base-dev libxcb1-dev libxkbcommon-dev
                      qt6-translations-l10n fonts-dejavu-core) ;;
    # openbox, x11-utils and xdotool: the window typed at through the X server under a window
    # manager.
    test) packages+=(g++ cmake ninja-build qt6-base-dev libxcb1-dev libxkbcommon-dev
                     qt6-translations-l10n fonts-dejavu-core libgtest-dev clang-format xvfb xauth
                     openbox x11-utils xdotool) ;;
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

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
