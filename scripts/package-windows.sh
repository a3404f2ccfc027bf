#!/usr/bin/env bash
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    cat <<'TEXT'
Usage: scripts/package-windows.sh [--check] [--version X.Y.Z]
Builds what a Windows user gets, cross-built here against Qt for Windows:
  build/windows-package/Sifrovanie-<version>-win64.zip   the program's folder, to unpack anywhere
  build/windows-package/Sifrovanie-<version>-setup.exe   an installer for the current user
Both hold the program, the DLLs it loads, and NOTICES.txt with the licences of those DLLs.
Installs the Debian packages it needs first (only those missing).
  --version X.Y.Z  builds the program and the packages as that version instead of the project's
  --check          then tries both under Wine: the unpacked zip starts with no DLL from anywhere
                   else; the installer refuses while the program runs, replaces an installed
                   older version (a package of version 0.9.0 built first into
                   build/windows-package/older), and installs silently; the installed program
                   starts and answers a UI Automation client; the uninstaller refuses while it
                   runs, and then leaves nothing
  -h, --help       show this text
Environment:
  SIFROVANIE_QT_WINDOWS        Qt for Windows, a .tar.xz or a folder with win/ and host/
                               (default: ../shared/qt-windows/qt-6.8-mingw-w64.tar.xz), with
                               the recipe it was built by in recipe/ beside it
  SIFROVANIE_NO_APT=1          install nothing; check that the tools are there instead
  CMAKE_BUILD_PARALLEL_LEVEL   build jobs (default: nproc)
  CMAKE_CXX_COMPILER_LAUNCHER  e.g. ccache, read when build/windows-app is first configured
TEXT
}

refuse() {
    echo "package-windows.sh: $1" >&2
    usage >&2
    exit 2
}

check=false
version=
while [ $# -gt 0 ]; do
    case $1 in
    -h | --help) usage; exit 0 ;;
    --check) check=true ;;
    --version)
        [ $# -ge 2 ] && [[ $2 =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || refuse "--version takes three numbers, such as 1.2.0"
        version=$2
        shift
        ;;
    *) refuse "unknown argument '$1'" ;;
    esac
    shift
done
olderVersion=0.9.0

# Before anything is installed: without Qt for Windows, and the recipe beside it that made it,
# there is nothing to package (the licence notices name Qt's commit and ship its changes).
qtSource=$(scripts/windows-qt.sh --check)
qtRecipe=$(dirname "$qtSource")/recipe
if [ ! -f "$qtRecipe/build.sh" ]; then
    echo "package-windows.sh: no recipe/build.sh beside '$qtSource': the licence notices need the qtbase commit and the changes that made it" >&2
    exit 1
fi
scripts/deps.sh windows-app
scripts/windows-qt.sh
build=$PWD/build/windows-app
out=$PWD/build/windows-package
rm -rf "$out"

# package VERSION FOLDER: the zip and the installer of the program built as VERSION (empty: the
# project's) in FOLDER. The build folder keeps that version until the next call.
package() {
    local dir=$2
    cmake --preset windows-app -DSIFROVANIE_VERSION="$1" >/dev/null
    cmake --build --preset windows-app -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target sifrovanie
    local info=$build/packaging/program_info.nsh
    local built
    built=$(sed -n 's/^!define VERSION "\(.*\)"$/\1/p' "$info")

    local stage=$dir/Sifrovanie
    mkdir -p "$dir"
    cmake --install "$build" --prefix "$stage" >/dev/null
    # Debug information is of no use to a user and is most of the size of the DLLs.
    find "$stage" \( -name '*.exe' -o -name '*.dll' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
    packaging/windows/notices.sh "$stage" "$qtRecipe"
    tests/windows/check_folder.sh "$stage"

    local zip=$dir/Sifrovanie-$built-win64.zip
    (cd "$dir" && zip -qr9 "$zip" Sifrovanie)

    # The installer's file list, from the same folder.
    local files=$dir/files.nsh list
    list=$(cd "$stage" && find . -type f | sed 's|^\./||' | sort)
    {
        echo '!macro InstallFiles'
        while IFS= read -r file; do
            local sub
            sub=$(dirname "$file")
            [ "$sub" = . ] && sub= || sub=\\${sub//\//\\}
            echo "    SetOutPath \"\$INSTDIR$sub\""
            echo "    File \"$stage/$file\""
        done <<<"$list"
        echo '    SetOutPath "$INSTDIR"'
        echo '!macroend'
        echo '!macro UninstallFiles'
        while IFS= read -r file; do
            echo "    Delete \"\$INSTDIR\\${file//\//\\}\""
        done <<<"$list"
        echo '!macroend'
        # The folders inside the program's folder, the deepest first.
        echo '!macro UninstallFolders'
        while IFS= read -r folder; do
            echo "    RMDir \"\$INSTDIR\\${folder//\//\\}\""
        done < <(cd "$stage" && find . -mindepth 1 -type d | sed 's|^\./||' | sort -r)
        echo '!macroend'
    } >"$files"
    local setup=$dir/Sifrovanie-$built-setup.exe
    local sizeKb
    sizeKb=$(du -sk "$stage" | cut -f1)
    makensis -V2 -INPUTCHARSET UTF8 -DINFO="$info" -DFILES="$files" -DSIZE_KB="$sizeKb" \
        -DOUTFILE="$setup" packaging/windows/sifrovanie.nsi

    echo "$(basename "$zip"): $(stat -c %s "$zip") bytes"
    echo "$(basename "$setup"): $(stat -c %s "$setup") bytes"
    packaged=("$zip" "$setup")
}

if $check; then
    # The older version first, so that the build folder ends with the version asked for.
    package "$olderVersion" "$out/older"
    older=${packaged[1]}
fi
package "$version" "$out"

if $check; then
    [ "$(basename "$older")" != "$(basename "${packaged[1]}")" ] ||
        { echo "package-windows.sh: --check replaces version $olderVersion: build a newer one" >&2; exit 2; }
    cmake --build --preset windows-app -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target uia_window_check list_running
    tests/windows/check_packages.sh "${packaged[0]}" "${packaged[1]}" "$older" "$build/tests/windows"
fi
