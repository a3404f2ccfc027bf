#!/usr/bin/env bash
# Checks the program's folder as the zip and the installer ship it against what the program
# loads: every DLL that sifrovanie.exe, its DLLs and its plugins import is either in the folder
# or part of Windows (a DLL that Wine implements, or an api-ms-win-… API set), and every DLL in
# the folder is imported by something or is one of the plugins Qt loads by name. Beside them only
# Qt's Slovak translation and the licence notices (check_notices.sh).
# Usage: check_folder.sh FOLDER
set -euo pipefail
folder=$1
windowsDlls=${SIFROVANIE_WINE_DLLS:-/usr/lib/x86_64-linux-gnu/wine/x86_64-windows}
plugins=(platforms/qwindows.dll styles/qmodernwindowsstyle.dll)
status=0
fail() {
    echo "check_folder: $*" >&2
    status=1
}

lower() { tr '[:upper:]' '[:lower:]'; }
imports() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p' | lower; }

[ -f "$folder/sifrovanie.exe" ] || fail "no sifrovanie.exe"
[ -f "$folder/translations/qtbase_sk.qm" ] || fail "no translations/qtbase_sk.qm"
for plugin in "${plugins[@]}"; do
    [ -f "$folder/$plugin" ] || fail "no $plugin"
done

# Follow the imports from the program and the plugins through the DLLs of the folder.
declare -A shipped=() used=()
while IFS= read -r dll; do
    shipped[$(basename "$dll" | lower)]=$dll
done < <(find "$folder" -maxdepth 1 -name '*.dll')
queue=("$folder/sifrovanie.exe")
for plugin in "${plugins[@]}"; do
    [ -f "$folder/$plugin" ] && queue+=("$folder/$plugin")
done
while [ ${#queue[@]} -gt 0 ]; do
    file=${queue[0]}
    queue=("${queue[@]:1}")
    for name in $(imports "$file"); do
        if [ -n "${shipped[$name]:-}" ]; then
            if [ -z "${used[$name]:-}" ]; then
                used[$name]=1
                queue+=("${shipped[$name]}")
            fi
        elif [[ $name != api-ms-win-* && ! -f $windowsDlls/$name ]]; then
            fail "$(basename "$file") imports $name, which is neither in the folder nor part of Windows"
        fi
    done
done
for name in "${!shipped[@]}"; do
    [ -n "${used[$name]:-}" ] || fail "$name is in the folder but nothing loads it"
done

# Nothing else: the list above is the whole folder.
while IFS= read -r file; do
    case $file in
    sifrovanie.exe | translations/qtbase_sk.qm | platforms/qwindows.dll | styles/qmodernwindowsstyle.dll) ;;
    NOTICES.txt | licenses/*) ;;
    *.dll) [ "${file%/*}" = "$file" ] || fail "unexpected $file" ;;
    *) fail "unexpected $file" ;;
    esac
done < <(cd "$folder" && find . -type f | sed 's|^\./||')
"$(dirname "$0")/check_notices.sh" "$folder" || status=1
exit "$status"
