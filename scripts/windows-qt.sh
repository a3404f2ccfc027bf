#!/usr/bin/env bash
# Puts Qt for Windows (cross-built with MinGW-w64, with the Linux host tools of the same version)
# where the windows-app preset looks for it: build/qt-windows/win and build/qt-windows/host.
# Usage: scripts/windows-qt.sh [--check] [ARCHIVE-OR-FOLDER]
#   --check  only says whether it is there (and prints where), before anything is installed or built
# The argument, or else SIFROVANIE_QT_WINDOWS, names a .tar.xz that unpacks into win/ and host/,
# or a folder that holds them; by default the archive beside this repository in
# ../shared/qt-windows, which its recipe/build.sh makes from Qt's source.
set -euo pipefail
cd "$(dirname "$0")/.."

checkOnly=false
if [ "${1:-}" = --check ]; then
    checkOnly=true
    shift
fi
default=../shared/qt-windows/qt-6.8-mingw-w64.tar.xz
source=${1:-${SIFROVANIE_QT_WINDOWS:-$default}}
target=build/qt-windows
if [ ! -e "$source" ]; then
    echo "No Qt for Windows at '$source': it comes from ../shared/qt-windows beside this repository (made there by recipe/build.sh from Qt's source); set SIFROVANIE_QT_WINDOWS to use another (docs/windows.md)." >&2
    exit 1
fi
if $checkOnly; then
    realpath "$source"
    exit 0
fi

stamp=$target/.source
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$(realpath "$source")" ]; then
    exit 0
fi
rm -rf "$target"
mkdir -p "$target"
if [ -d "$source" ]; then
    ln -s "$(realpath "$source")/win" "$target/win"
    ln -s "$(realpath "$source")/host" "$target/host"
else
    tar -xJf "$source" -C "$target"
fi
for part in win/lib/cmake/Qt6/qt.toolchain.cmake host/libexec/moc; do
    if [ ! -e "$target/$part" ]; then
        echo "windows-qt.sh: '$source' has no $part: not a Qt for Windows with its host tools" >&2
        exit 1
    fi
done
realpath "$source" >"$stamp"
