#!/usr/bin/env bash
# Builds what a Windows user gets, cross-built here against Qt for Windows:
#   build/windows-package/Sifrovanie-<version>-win64.zip   the program's folder, to unpack anywhere
#   build/windows-package/Sifrovanie-<version>-setup.exe   an installer for the current user
# Usage: scripts/package-windows.sh [--check]
# Qt for Windows comes from SIFROVANIE_QT_WINDOWS (a .tar.xz or a folder with win/ and host/),
# by default ../shared/qt-windows/qt-6.8-mingw-w64.tar.xz beside this repository. --check then
# tries both under Wine: the unpacked zip starts with no DLL from anywhere else, and the
# installer installs silently, the installed program starts, and the uninstaller leaves nothing.
# Installs the Debian packages it needs first (as root, or through sudo; SIFROVANIE_NO_APT=1
# installs nothing). CMAKE_BUILD_PARALLEL_LEVEL sets the build jobs (default: nproc).
set -euo pipefail
cd "$(dirname "$0")/.."

check=false
case "${1:-}" in
--check) check=true ;;
"") ;;
*) echo "usage: scripts/package-windows.sh [--check]" >&2; exit 2 ;;
esac

scripts/deps.sh windows-app
scripts/windows-qt.sh
cmake --preset windows-app >/dev/null
cmake --build --preset windows-app -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target sifrovanie

version=$(sed -n 's/^project(Sifrovanie VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
out=$PWD/build/windows-package
stage=$out/Sifrovanie
rm -rf "$out"
mkdir -p "$out"
cmake --install build/windows-app --prefix "$stage" >/dev/null
# Debug information is of no use to a user and is most of the size of the DLLs.
find "$stage" \( -name '*.exe' -o -name '*.dll' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
tests/windows/check_folder.sh "$stage"

zip=$out/Sifrovanie-$version-win64.zip
(cd "$out" && zip -qr9 "$zip" Sifrovanie)

# The installer's file list, from the same folder.
files=$out/files.nsh
list=$(cd "$stage" && find . -type f | sed 's|^\./||' | sort)
{
    echo '!macro InstallFiles'
    while IFS= read -r file; do
        dir=$(dirname "$file")
        [ "$dir" = . ] && dir= || dir=\\${dir//\//\\}
        echo "    SetOutPath \"\$INSTDIR$dir\""
        echo "    File \"$stage/$file\""
    done <<<"$list"
    echo '    SetOutPath "$INSTDIR"'
    echo '!macroend'
    echo '!macro UninstallFiles'
    while IFS= read -r file; do
        echo "    Delete \"\$INSTDIR\\${file//\//\\}\""
    done <<<"$list"
    echo '!macroend'
} >"$files"
setup=$out/Sifrovanie-$version-setup.exe
sizeKb=$(du -sk "$stage" | cut -f1)
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DFILES="$files" -DSIZE_KB="$sizeKb" -DOUTFILE="$setup" \
    packaging/windows/sifrovanie.nsi

echo "$(basename "$zip"): $(stat -c %s "$zip") bytes"
echo "$(basename "$setup"): $(stat -c %s "$setup") bytes"

if $check; then
    tests/windows/check_packages.sh "$zip" "$setup"
fi
