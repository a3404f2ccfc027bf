#!/usr/bin/env bash
# Runs scripts/run.sh, scripts/test.sh and the Windows scripts as a user would, on a copy of
# scripts/ whose cmake, ctest, apt-get, dpkg-query, sudo, wineserver and program are fakes that write down how they were called:
# nothing is built or installed. The displays are real: an Xvfb, and sockets that listen or not.
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
servers=()
cleanup() {
    local pid
    for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

root=$work/repo
mkdir -p "$root/scripts" "$root/build/app/app"
cp "$repo"/scripts/{run,test,deps,test-windows,package-windows,windows-qt}.sh "$root/scripts/"
# A Qt for Windows as windows-qt.sh looks at it: the two files it checks for.
mkdir -p "$work/qt/win/lib/cmake/Qt6" "$work/qt/host/libexec"
touch "$work/qt/win/lib/cmake/Qt6/qt.toolchain.cmake" "$work/qt/host/libexec/moc"
calls=$work/calls

# The fakes, one folder each, so that a row can leave some out of PATH.
fakes=$work/fakes
fake() {
    mkdir -p "$fakes/$1"
    cat >"$fakes/$1/$1"
    chmod +x "$fakes/$1/$1"
}
for tool in cmake ctest wineserver; do
    printf '#!/bin/sh\necho "%s $*" >>"$FAKE_CALLS"\n' "$tool" | fake "$tool"
done
fake apt-get <<'SH'
#!/bin/sh
echo "apt-get $*" >>"$FAKE_CALLS"
echo "Reading package lists... Done"
echo "Building dependency tree... Done"
if [ "$1" = install ] && [ -n "${FAKE_APT_FAIL:-}" ]; then
    echo "E: Unable to locate package $FAKE_APT_FAIL" >&2
    exit 100
fi
SH
fake sudo <<'SH'
#!/bin/sh
echo "sudo $*" >>"$FAKE_CALLS"
exec "$@"
SH
# Installed unless named in FAKE_MISSING.
fake dpkg-query <<'SH'
#!/bin/sh
status=0
for p in "$@"; do
    case "$p" in -*) continue ;; esac
    case " ${FAKE_MISSING:-} " in
    *" $p "*) echo "dpkg-query: no packages found matching $p" >&2; status=1 ;;
    *) echo "$p install ok installed" ;;
    esac
done
exit $status
SH
printf '#!/bin/sh\n[ "$1" = -u ] && echo "${FAKE_UID:-0}"\n' | fake id
printf '#!/bin/sh\necho 7\n' | fake nproc
for tool in ninja c++ clang-format xvfb-run xauth xprop openbox xdotool dbus-launch; do
    printf '#!/bin/sh\n' | fake "$tool"
done
printf '#!/bin/sh\necho "sifrovanie started" >>"$FAKE_CALLS"\n' >"$root/build/app/app/sifrovanie"
chmod +x "$root/build/app/app/sifrovanie"

# The rest of a user's PATH, without what the fakes stand for.
system=$work/system
mkdir -p "$system"
for tool in bash sh env cat dirname sort awk grep sed mktemp rm perl realpath ln mkdir; do
    ln -s "$(command -v "$tool")" "$system/$tool"
done

# Display numbers with no server, no socket and no lock.
freeDisplays=()
for n in $(seq 4700 4799); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ] && ! grep -q "X$n\$" /proc/net/unix; then
        freeDisplays+=("$n")
    fi
    [ ${#freeDisplays[@]} -lt 3 ] || break
done
noServer=${freeDisplays[0]} abstractOnly=${freeDisplays[1]} xvfb=${freeDisplays[2]}

listen() { # PATH (a leading @ for an abstract name)
    perl -MIO::Socket -e '(my $where = $ARGV[0]) =~ s/^@/\0/;
        my $socket = IO::Socket::UNIX->new(Type => SOCK_STREAM, Local => $where, Listen => 1)
            or die "$where: $!";
        sleep 600' "$1" &
    servers+=($!)
}
waitFor() { # PATTERN in /proc/net/unix
    local tries=0
    until grep -qE "$1" /proc/net/unix; do
        tries=$((tries + 1))
        [ $tries -lt 100 ] || { echo "scripts_test: nothing listens at $1" >&2; exit 1; }
        sleep 0.05
    done
}
listen "$work/wayland-live"
listen "@/tmp/.X11-unix/X$abstractOnly"
# A socket left behind by a compositor that is gone: the file is there, nothing listens.
perl -MIO::Socket -e 'IO::Socket::UNIX->new(Type => SOCK_STREAM, Local => $ARGV[0], Listen => 1) or die' \
    "$work/wayland-gone"
haveXvfb=false
if command -v Xvfb >/dev/null; then
    Xvfb ":$xvfb" -nolisten tcp -screen 0 640x480x24 >/dev/null 2>&1 &
    servers+=($!)
    haveXvfb=true
    waitFor " /tmp/.X11-unix/X$xvfb\$"
fi
waitFor " $work/wayland-live\$"
waitFor " @/tmp/.X11-unix/X$abstractOnly\$"

# name | fakes left out of PATH | environment | command | exit code | checks
# A check is [!]out|err|calls:REGEX, the output, error output or recorded calls matching (or
# with !, not matching) REGEX; checks are joined by " && ". {NONE}, {ABSTRACT}, {XVFB} and
# {WORK} stand for the free display, the display with only an abstract socket, the Xvfb's
# display and the scratch folder.
rows='
test help | | | scripts/test.sh --help | 0 | out:^Usage: scripts/test.sh \[PRESET\]$ && out:asan && !calls:.
test -h | | | scripts/test.sh -h | 0 | out:^Usage: scripts/test.sh && out:SIFROVANIE_NO_APT && !calls:.
test unknown preset | | | scripts/test.sh foo | 2 | err:unknown preset .foo. && err:^Usage: scripts/test.sh && !out:. && !calls:.
test configure-only preset | | | scripts/test.sh release | 2 | err:unknown preset .release. && !calls:.
test unknown option | | | scripts/test.sh --verbose | 2 | err:unknown option .--verbose. && err:^Usage: && !calls:.
test two presets | | | scripts/test.sh dev ci | 2 | err:one preset at most && !calls:.
test default preset, jobs from nproc | | | scripts/test.sh | 0 | calls:^cmake --preset dev$ && calls:^cmake --build --preset dev -j 7$ && calls:^ctest --preset dev -j 7$ && !calls:apt-get
test ci preset | | | scripts/test.sh ci | 0 | calls:^cmake --preset ci$ && calls:^ctest --preset ci -j 7$
test jobs from the environment | | CMAKE_BUILD_PARALLEL_LEVEL=3 CTEST_PARALLEL_LEVEL=1 | scripts/test.sh asan | 0 | calls:^cmake --build --preset asan -j 3$ && calls:^ctest --preset asan -j 1$
run help | | | scripts/run.sh --help | 0 | out:^Usage: scripts/run.sh$ && out:WAYLAND_DISPLAY && !calls:.
run -h | | | scripts/run.sh -h | 0 | out:^Usage: scripts/run.sh$ && !calls:.
run argument | | DISPLAY=:{XVFB} | scripts/run.sh foo | 2 | err:takes no arguments && err:^Usage: scripts/run.sh && !calls:.
run help and more | | | scripts/run.sh --help foo | 2 | err:takes no arguments && !calls:.
run no display | | | scripts/run.sh | 1 | err:neither DISPLAY nor WAYLAND_DISPLAY is set && !calls:.
run X display without a server | | DISPLAY=:{NONE} | scripts/run.sh | 1 | err:no X server answers at DISPLAY=:{NONE} && !err:Reinstalling && !calls:.
run X display without a server, screen given | | DISPLAY=unix:{NONE}.0 | scripts/run.sh | 1 | err:no X server answers && !calls:.
run X display over TCP without a server | | DISPLAY=127.0.0.1:{NONE} | scripts/run.sh | 1 | err:no X server answers at DISPLAY=127.0.0.1:{NONE} && !calls:.
run Wayland socket left behind | | WAYLAND_DISPLAY={WORK}/wayland-gone | scripts/run.sh | 1 | err:no Wayland compositor answers && !calls:.
run no Wayland socket | | XDG_RUNTIME_DIR={WORK} WAYLAND_DISPLAY=wayland-9 | scripts/run.sh | 1 | err:no Wayland compositor answers at WAYLAND_DISPLAY=wayland-9 && !calls:.
run neither display answers | | DISPLAY=:{NONE} WAYLAND_DISPLAY={WORK}/wayland-gone | scripts/run.sh | 1 | err:no X server && err:no Wayland compositor && !calls:.
run X server | | DISPLAY=:{XVFB} | scripts/run.sh | 0 | calls:^cmake --preset app$ && calls:^cmake --build --preset app -j 7$ && calls:^sifrovanie started$
run X server on an abstract socket only | | DISPLAY=:{ABSTRACT} | scripts/run.sh | 0 | calls:^sifrovanie started$
run Wayland compositor, relative name | | XDG_RUNTIME_DIR={WORK} WAYLAND_DISPLAY=wayland-live | scripts/run.sh | 0 | calls:^sifrovanie started$
run Wayland answers, X does not | | DISPLAY=:{NONE} WAYLAND_DISPLAY={WORK}/wayland-live | scripts/run.sh | 0 | calls:^sifrovanie started$
run offscreen needs no display | | QT_QPA_PLATFORM=offscreen | scripts/run.sh | 0 | calls:^sifrovanie started$
install quietly as root | | FAKE_MISSING=ninja-build | scripts/test.sh | 0 | out:^Installing Debian packages: ninja-build$ && !out:Reading package lists && !err:. && calls:^apt-get install -y -q --no-install-recommends ninja-build$ && !calls:^sudo && calls:^ctest
install through sudo when not root | | FAKE_UID=1000 FAKE_MISSING=xauth | scripts/test.sh | 0 | calls:^sudo apt-get update && calls:^sudo env DEBIAN_FRONTEND=noninteractive apt-get install .* xauth$
not root and no sudo | sudo | FAKE_UID=1000 FAKE_MISSING=xauth | scripts/test.sh | 1 | err:install them as root, or set SIFROVANIE_NO_APT=1 && !calls:.
failing install shows apt output | | FAKE_MISSING=clang-format FAKE_APT_FAIL=clang-format | scripts/test.sh | 1 | err:Reading package lists && err:E: Unable to locate package clang-format && err:apt-get failed && !calls:^cmake
all installed, no apt | | | scripts/run.sh --help | 0 | !calls:apt-get
no apt, tool found | | SIFROVANIE_NO_APT=1 FAKE_MISSING=ninja-build DISPLAY=:{XVFB} | scripts/run.sh | 0 | !calls:apt-get && calls:^sifrovanie started$
no apt, tool missing | ninja | SIFROVANIE_NO_APT=1 FAKE_MISSING=ninja-build | scripts/test.sh | 1 | err:command ninja \(Debian: ninja-build\) && !calls:.
no apt, package not checkable | | SIFROVANIE_NO_APT=1 FAKE_MISSING=qt6-translations-l10n | scripts/test.sh | 0 | err:not checked: qt6-translations-l10n && !calls:apt-get && calls:^ctest
not Debian, tools found | dpkg-query apt-get | | scripts/test.sh | 0 | !out:Installing && calls:^ctest --preset dev
not Debian, tool missing | dpkg-query apt-get clang-format | | scripts/test.sh | 1 | err:command clang-format \(Debian: clang-format\) && !err:ninja && !calls:.
test-windows help | | | scripts/test-windows.sh --help | 0 | out:^Usage: scripts/test-windows.sh \[core\]$ && out:SIFROVANIE_QT_WINDOWS && !err:. && !calls:.
test-windows -h | | | scripts/test-windows.sh -h | 0 | out:^Usage: scripts/test-windows.sh && !calls:.
test-windows unknown part | | | scripts/test-windows.sh all | 2 | err:unknown part .all. && err:^Usage: scripts/test-windows.sh && !out:. && !calls:.
test-windows unknown option | | | scripts/test-windows.sh --core | 2 | err:unknown option .--core. && !calls:.
test-windows two parts | | | scripts/test-windows.sh core core | 2 | err:one part at most && !calls:.
test-windows core needs no Qt | | SIFROVANIE_QT_WINDOWS={WORK}/none | scripts/test-windows.sh core | 0 | calls:^cmake --preset windows$ && calls:^cmake --build --preset windows -j 7$ && calls:^ctest --preset windows$
test-windows with Qt | | SIFROVANIE_QT_WINDOWS={WORK}/qt | scripts/test-windows.sh | 0 | calls:^cmake --preset windows-app$ && calls:^ctest --preset windows-app$ && calls:^wineserver -k$
test-windows without Qt installs nothing | | FAKE_MISSING=nsis SIFROVANIE_QT_WINDOWS={WORK}/none | scripts/test-windows.sh | 1 | err:^No Qt for Windows at .{WORK}/none.: it comes from ../shared/qt-windows && !calls:.
package-windows help | | | scripts/package-windows.sh --help | 0 | out:^Usage: scripts/package-windows.sh \[--check\] \[--version X.Y.Z\]$ && out:NOTICES.txt && !calls:.
package-windows unknown argument | | | scripts/package-windows.sh --chek | 2 | err:unknown argument .--chek. && err:^Usage: && !calls:.
package-windows version not three numbers | | | scripts/package-windows.sh --version 1.0 | 2 | err:--version takes three numbers && !calls:.
package-windows without Qt installs nothing | | FAKE_MISSING=nsis | scripts/package-windows.sh --check | 1 | err:^No Qt for Windows at .\.\./shared/qt-windows/qt-6.8-mingw-w64.tar.xz. && !calls:.
package-windows without the recipe beside Qt installs nothing | | FAKE_MISSING=nsis SIFROVANIE_QT_WINDOWS={WORK}/qt | scripts/package-windows.sh | 1 | err:^package-windows.sh: no recipe/build.sh beside .{WORK}/qt. && !calls:.
'

trim() { # VARIABLE: without the blanks around it
    local -n text=$1
    text=${text#"${text%%[![:space:]]*}"}
    text=${text%"${text##*[![:space:]]}"}
}
fill() { # VARIABLE: with the placeholders filled in
    local -n text=$1
    text=${text//\{NONE\}/$noServer}
    text=${text//\{ABSTRACT\}/$abstractOnly}
    text=${text//\{XVFB\}/$xvfb}
    text=${text//\{WORK\}/$work}
}

passed=0 failed=0
while IFS='|' read -r name without environment command expected checks; do
    for field in name without environment command expected checks; do trim $field; done
    [ -n "$name" ] || continue
    if [[ "$environment $checks" == *{XVFB}* ]] && ! $haveXvfb; then
        echo "skipped (no Xvfb): $name"
        continue
    fi
    fill environment
    fill checks
    path=$system
    for dir in "$fakes"/*; do
        [[ " $without " == *" ${dir##*/} "* ]] || path=$dir:$path
    done
    : >"$calls"
    # The row's assignments and command are split into words.
    (cd "$root" && timeout 60 env -i HOME="$HOME" PATH="$path" FAKE_CALLS="$calls" \
        $environment $command) >"$work/out" 2>"$work/err"
    status=$?

    problems=()
    [ "$status" -eq "$expected" ] || problems+=("exit code $status, expected $expected")
    while [ -n "$checks" ]; do
        check=${checks%% && *}
        [ "$check" = "$checks" ] && checks= || checks=${checks#* && }
        negate=false
        [[ $check == '!'* ]] && negate=true && check=${check#!}
        stream=${check%%:*} pattern=${check#*:}
        if grep -qE -- "$pattern" "$work/$stream"; then
            ! $negate || problems+=("$stream matches /$pattern/")
        else
            $negate || problems+=("$stream does not match /$pattern/")
        fi
    done

    if [ ${#problems[@]} -eq 0 ]; then
        passed=$((passed + 1))
        echo "ok: $name"
    else
        failed=$((failed + 1))
        echo "FAILED: $name ($command)"
        printf '    %s\n' "${problems[@]}"
        for stream in out err calls; do
            sed "s/^/    $stream| /" "$work/$stream"
        done
    fi
done <<<"$rows"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
