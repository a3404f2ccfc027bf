#!/usr/bin/env bash
# Checks the licence notices in the program's folder (the zip's, the installed one): NOTICES.txt
# names every library the folder ships, Qt's version as Qt6Core.dll gives it and the upstream
# commit, and every licence text it points to is there and is the licence it is said to be;
# nothing in licenses\ goes unmentioned.
# Usage: check_notices.sh FOLDER
set -euo pipefail
folder=$1
notices=$folder/NOTICES.txt
status=0
fail() {
    echo "check_notices: $*" >&2
    status=1
}

[ -f "$notices" ] || { echo "check_notices: no NOTICES.txt in $folder" >&2; exit 1; }
text=$(tr -d '\r' <"$notices" | sed '1s/^\xef\xbb\xbf//')

# Every library and translation beside the program, by its name as Windows writes it.
while IFS= read -r file; do
    grep -qF "${file//\//\\}" <<<"$text" || fail "NOTICES.txt does not name $file"
done < <(cd "$folder" && find . \( -name '*.dll' -o -name '*.qm' \) | sed 's|^\./||' | sort)

qtVersion=$(strings -el "$folder/Qt6Core.dll" | grep -A1 -x FileVersion | sed -n '2s/\.0$//p')
grep -qx "Qt $qtVersion (qtbase)" <<<"$text" || fail "NOTICES.txt does not give Qt's version $qtVersion"
grep -qE 'upstream commit [0-9a-f]{7,40}\b' <<<"$text" || fail "NOTICES.txt gives no commit of Qt"
grep -qF 'GNU Lesser General Public License version 3' <<<"$text" || fail "NOTICES.txt gives Qt no LGPL"
grep -qF 'GCC Runtime Library Exception' <<<"$text" || fail "NOTICES.txt gives no GCC Runtime Library Exception"

# Each text: what it must hold to be that licence.
declare -A expected=(
    [licenses/LGPL-3.0.txt]='GNU LESSER GENERAL PUBLIC LICENSE|Version 3, 29 June 2007'
    [licenses/GPL-3.0.txt]='GNU GENERAL PUBLIC LICENSE|Version 3, 29 June 2007|TERMS AND CONDITIONS'
    [licenses/GCC-runtime.txt]='GCC RUNTIME LIBRARY EXCEPTION|Version 3.1, 31 March 2009|libstdc++-v3'
    [licenses/winpthreads.txt]='Files: mingw-w64-libraries/winpthreads/*|License: expat|Permission is hereby granted'
    [licenses/Qt-translations.txt]='The Qt Company GPL Exception 1.0'
    [licenses/Qt/build.sh]='upstream commit'
)
for file in "${!expected[@]}"; do
    if [ ! -s "$folder/$file" ]; then
        fail "no $file"
        continue
    fi
    IFS='|' read -ra lines <<<"${expected[$file]}"
    for line in "${lines[@]}"; do
        grep -qF -- "$line" "$folder/$file" || fail "$file lacks '$line'"
    done
done
ls "$folder"/licenses/Qt/qtbase-*.diff >/dev/null 2>&1 || fail "no diff of Qt in licenses/Qt"

# Every text is pointed to: by its own name, or (the recipe) by its folder.
while IFS= read -r file; do
    case $file in
    licenses/Qt/*) grep -qF 'licenses\Qt' <<<"$text" || fail "NOTICES.txt does not point to licenses\\Qt" ;;
    *) grep -qF "${file//\//\\}" <<<"$text" || fail "NOTICES.txt does not point to $file" ;;
    esac
done < <(cd "$folder" && find licenses -type f | sort)
exit "$status"
