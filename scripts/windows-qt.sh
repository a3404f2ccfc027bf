#!/usr/bin/env bash
# Puts Qt for Windows (cross-built with MinGW-w64, with the Linux host tools of the same version)
# where the windows-app preset looks for it: build/qt-windows/win and build/qt-windows/host.
# Usage: scripts/windows-qt.sh [ARCHIVE-OR-FOLDER]
# The argument, or else SIFROVANIE_QT_WINDOWS, names a .tar.xz that unpacks into win/ and host/,
# or a folder that holds them; by default the archive beside this repository in
# ../shared/qt-windows.
set -euo pipefail
cd "$(dirname "$0")/.."

source=${1:-${SIFROVANIE_QT_WINDOWS:-../shared/qt-windows/qt-6.8-mingw-w64.tar.xz}}
target=build/qt-windows
if [ ! -e "$source" ]; then
    echo "No Qt for Windows at '$source': set SIFROVANIE_QT_WINDOWS to Qt 6 for 64-bit Windows built with MinGW-w64 and its Linux host tools (a .tar.xz or a folder with win/ and host/; see docs/windows.md)." >&2
    exit 1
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
