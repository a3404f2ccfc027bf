#!/usr/bin/env bash
# Writes NOTICES.txt and licenses\ into the program's folder as the zip and the installer ship it:
# who made each library beside sifrovanie.exe, under which licence, where its source is, and the
# licence texts. Everything is taken from what ships and from Debian's own files, so that a newer
# Qt, compiler or Debian package changes the notices with it:
# - Qt's version from Qt6Core.dll itself, its upstream commit and this build's changes from the
#   recipe that built the Qt for Windows archive;
# - the GPL and LGPL texts from /usr/share/common-licenses (base-files);
# - the GCC Runtime Library Exception and winpthreads' licences from the copyright files of the
#   MinGW-w64 packages whose DLLs ship, and Qt's translation licence from its package's file.
# Usage: notices.sh FOLDER RECIPE
#   RECIPE: the folder with build.sh, mingw.cmake and the qtbase diff that made Qt for Windows
set -euo pipefail
folder=$1
recipe=$2
licenses=$folder/licenses

fail() {
    echo "notices.sh: $*" >&2
    exit 1
}
# debianVersion PACKAGE: the installed version of a Debian package.
debianVersion() {
    dpkg-query -W -f '${Version}' "$1" 2>/dev/null || fail "Debian package $1 is not installed"
}
# Text files as Windows' Notepad shows them best: CRLF line ends.
crlf() { sed 's/\r*$/\r/'; }

# The stanzas of a Debian machine-readable copyright file whose Files field matches INCLUDE and
# not EXCLUDE (extended regular expressions), then the stand-alone License paragraphs they name.
# Usage: dep5 FILE INCLUDE EXCLUDE
dep5() {
    awk -v include="$2" -v exclude="$3" '
        BEGIN { RS = ""; FS = "\n" }
        $1 ~ /^Files:/ {
            files = substr($1, 7)
            for (i = 2; i <= NF && $i ~ /^[ \t]/; i++) files = files " " $i
            if (files ~ include && (exclude == "" || files !~ exclude)) {
                picked[++n] = $0
                for (i = 1; i <= NF; i++) {
                    # A License line without text below it names a stand-alone paragraph.
                    if ($i ~ /^License:/ && (i == NF || $(i + 1) !~ /^ /)) {
                        count = split(substr($i, 10), parts, / and | or /)
                        for (p = 1; p <= count; p++)
                            if (!(parts[p] in wanted)) { wanted[parts[p]] = 1; order[++names] = parts[p] }
                    }
                }
            }
            next
        }
        $1 ~ /^License:/ { text[substr($1, 10)] = $0 }
        END {
            for (i = 1; i <= n; i++) print picked[i] "\n"
            for (i = 1; i <= names; i++) if (order[i] in text) print text[order[i]] "\n"
        }' "$1"
}

[ -f "$folder/Qt6Core.dll" ] || fail "no Qt6Core.dll in $folder"
qtVersion=$(strings -el "$folder/Qt6Core.dll" | grep -A1 -x FileVersion | sed -n '2s/\.0$//p')
[[ $qtVersion =~ ^6\.[0-9]+\.[0-9]+$ ]] || fail "no version in Qt6Core.dll"
[ -f "$recipe/build.sh" ] ||
    fail "no recipe at '$recipe' (build.sh and the qtbase diff that made Qt for Windows): the notices need Qt's commit and changes"
qtCommit=$(sed -n 's/.*upstream commit \([0-9a-f]\{7,40\}\).*/\1/p' "$recipe/build.sh" | head -1)
[ -n "$qtCommit" ] || fail "$recipe/build.sh names no upstream commit of qtbase"
mapfile -t qtDiffs < <(find "$recipe" -maxdepth 1 -name 'qtbase-*.diff' | sort)
[ ${#qtDiffs[@]} -gt 0 ] || fail "no qtbase-*.diff in $recipe"

gccPackage=gcc-mingw-w64-x86-64-posix-runtime
mingwPackage=mingw-w64-x86-64-dev
translationPackage=qt6-translations-l10n
gccVersion=$(debianVersion $gccPackage)
mingwVersion=$(debianVersion $mingwPackage)
translationVersion=$(debianVersion $translationPackage)
gccCopyright=/usr/share/doc/$gccPackage/copyright
mingwCopyright=/usr/share/doc/$mingwPackage/copyright
translationCopyright=/usr/share/doc/$translationPackage/copyright

rm -rf "$licenses"
mkdir -p "$licenses/Qt"
crlf </usr/share/common-licenses/LGPL-3 >"$licenses/LGPL-3.0.txt"
crlf </usr/share/common-licenses/GPL-3 >"$licenses/GPL-3.0.txt"

# GCC's copyright statement and the exception, as Debian's package of the runtime states them.
{
    sed -n '/^GCC is Copyright/,/^Free Software Foundation, Inc\.$/p' "$gccCopyright"
    echo
    awk '/^The following runtime libraries are licensed/ { on = 1 } /^The libbacktrace/ { on = 0 } on' \
        "$gccCopyright"
    sed -n '/^GCC RUNTIME LIBRARY EXCEPTION$/,/requirements of the license of GCC\.$/p' "$gccCopyright"
} >"$licenses/GCC-runtime.tmp"
grep -q '^GCC RUNTIME LIBRARY EXCEPTION$' "$licenses/GCC-runtime.tmp" ||
    fail "$gccCopyright holds no GCC Runtime Library Exception"
crlf <"$licenses/GCC-runtime.tmp" >"$licenses/GCC-runtime.txt"
rm "$licenses/GCC-runtime.tmp"

{
    echo "winpthreads, from the copyright file of Debian's $mingwPackage $mingwVersion"
    echo
    dep5 "$mingwCopyright" ' mingw-w64-libraries/winpthreads/' 'tests_pthread'
} >"$licenses/winpthreads.tmp"
grep -q '^Files: mingw-w64-libraries/winpthreads/\*$' "$licenses/winpthreads.tmp" ||
    fail "$mingwCopyright holds no stanza for winpthreads"
crlf <"$licenses/winpthreads.tmp" >"$licenses/winpthreads.txt"
rm "$licenses/winpthreads.tmp"

{
    echo "Qt's translations, from the copyright file of Debian's $translationPackage $translationVersion"
    echo
    dep5 "$translationCopyright" '^ \*$' ''
} >"$licenses/Qt-translations.tmp"
grep -q '^License: ' "$licenses/Qt-translations.tmp" || fail "$translationCopyright holds no licence"
crlf <"$licenses/Qt-translations.tmp" >"$licenses/Qt-translations.txt"
rm "$licenses/Qt-translations.tmp"

cp "${qtDiffs[@]}" "$recipe/build.sh" "$licenses/Qt/"
[ ! -f "$recipe/mingw.cmake" ] || cp "$recipe/mingw.cmake" "$licenses/Qt/"
qtDiffNames=$(cd "$licenses/Qt" && ls qtbase-*.diff | paste -sd' ')
# The windows platform plugin is compiled against newer UI Automation headers, unchanged.
uiaNote=
if [ -f "$recipe/uia-compat/README.md" ]; then
    cp "$recipe/uia-compat/README.md" "$licenses/Qt/uia-compat-README.md"
    uiaVersion=$(grep -o 'v[0-9][0-9.]*[0-9]' "$recipe/uia-compat/README.md" | head -1)
    uiaNote="
             platforms\\qwindows.dll is compiled against the UI Automation headers of
             mingw-w64 $uiaVersion, unchanged (licenses\\Qt\\uia-compat-README.md)."
fi

# With a byte order mark: Notepad before Windows 10 takes a file without one for ANSI.
printf '\xef\xbb\xbf' >"$folder/NOTICES.txt"
crlf >>"$folder/NOTICES.txt" <<TEXT
Šifrovanie: knižnice iných autorov v tomto priečinku a ich licencie
Libraries by other authors in this folder, and their licences

Each library keeps its own licence; the full texts are in the folder licenses.

Qt $qtVersion (qtbase)
  Files:     Qt6Core.dll, Qt6Gui.dll, Qt6Widgets.dll, platforms\\qwindows.dll,
             styles\\qmodernwindowsstyle.dll
  Copyright: The Qt Company Ltd. and other contributors
  Licence:   GNU Lesser General Public License version 3 (licenses\\LGPL-3.0.txt, which
             supplements licenses\\GPL-3.0.txt)
  Source:    qtbase at upstream commit $qtCommit, from https://code.qt.io/qt/qtbase.git
             (mirrored at https://github.com/qt/qtbase)
  Changes:   licenses\\Qt holds all that this build for 64-bit Windows with MinGW-w64 changes:
             the diff applied to that commit ($qtDiffNames)
             and the script that configures and builds it (build.sh, mingw.cmake).$uiaNote
  Qt's libraries include third-party code under its own permissive licences (among others
  FreeType, HarfBuzz, libpng, PCRE2, zlib and double-conversion); the qt_attribution.json
  files of that source list them with their licences.
  sifrovanie.exe loads these libraries from this folder: a Qt $qtVersion built by anyone for
  MinGW-w64 with the same file names can replace them.

Qt translations
  Files:     translations\\qtbase_sk.qm
  Copyright: The Qt Company Ltd.
  Licence:   GNU General Public License version 3 with The Qt Company GPL Exception 1.0
             (licenses\\Qt-translations.txt, licenses\\GPL-3.0.txt)
  Source:    Debian's package $translationPackage, version $translationVersion
             (source package qt6-translations); upstream https://code.qt.io/qt/qttranslations.git

GCC runtime libraries (libstdc++ and libgcc)
  Files:     libstdc++-6.dll, libgcc_s_seh-1.dll (and GCC's libssp, linked into Qt's libraries)
  Copyright: Free Software Foundation, Inc.
  Licence:   GNU General Public License version 3 with the GCC Runtime Library Exception
             version 3.1 (licenses\\GCC-runtime.txt, licenses\\GPL-3.0.txt)
  Source:    Debian's package $gccPackage,
             version $gccVersion (source package gcc-mingw-w64);
             upstream https://gcc.gnu.org

winpthreads (MinGW-w64)
  Files:     libwinpthread-1.dll
  Copyright: the mingw-w64 project, and the other holders in licenses\\winpthreads.txt
  Licence:   MIT (Expat), BSD licences and public domain, file by file
             (licenses\\winpthreads.txt)
  Source:    Debian's package $mingwPackage, version $mingwVersion
             (source package mingw-w64); upstream https://www.mingw-w64.org
TEXT
