#!/usr/bin/env bash
# Runs scripts/run.sh, scripts/test.sh and the Windows scripts as a user would, on a copy of
# scripts/ whose cmake, ctest, apt-get, dpkg-query, sudo, wineserver and program are fakes that
# write down how they were called: nothing is built or installed. The files that deps.sh looks for
# are fakes too, under a root of their own, so that what this machine has installed counts for
# nothing. The displays are real: an Xvfb, and sockets that listen or not.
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

# Without dpkg-query deps.sh looks for headers, CMake packages and other files under /usr and
# /opt. Its copy looks under a fake root instead, which holds what the packages of the build,
# test and bench tasks would bring; a row can take some of them away.
fs=$work/fs
sed -Ei "s#(^|[[:space:](])/(usr|opt)\b#\1$fs/\2#g" "$root/scripts/deps.sh"
if sed 1d "$root/scripts/deps.sh" | sed "s#$fs/##g" | grep -nE '(^|[^[:alnum:]_.-])/(usr|opt)\b' >&2; then
    echo "scripts_test: deps.sh would still look at this machine's files (above)" >&2
    exit 1
fi
for file in usr/lib/x86_64-linux-gnu/cmake/Qt6/Qt6Config.cmake usr/lib/cmake/GTest/GTestConfig.cmake \
    usr/lib/x86_64-linux-gnu/cmake/benchmark/benchmarkConfig.cmake \
    usr/include/xcb/xcb.h usr/include/xkbcommon/xkbcommon.h \
    usr/share/fonts/truetype/dejavu/DejaVuSans.ttf usr/libexec/at-spi-bus-launcher \
    usr/lib/python3/dist-packages/pyatspi/__init__.py; do
    mkdir -p "$(dirname "$fs/$file")"
    : >"$fs/$file"
done
# A Qt of the user's own, for CMAKE_PREFIX_PATH.
mkdir -p "$work/qt/lib/cmake/Qt6"
: >"$work/qt/lib/cmake/Qt6/Qt6Config.cmake"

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

# Display numbers with no server, no socket, no lock and nothing on their TCP port.
tcpPort() { printf ':%04X ' $((6000 + $1)); } # as /proc/net/tcp writes it
freeDisplays=()
for n in $(seq 4700 4799); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ] && ! grep -q "X$n\$" /proc/net/unix &&
        ! grep -qis "$(tcpPort "$n")" /proc/net/tcp /proc/net/tcp6; then
        freeDisplays+=("$n")
    fi
    [ ${#freeDisplays[@]} -lt 4 ] || break
done
noServer=${freeDisplays[0]} abstractOnly=${freeDisplays[1]} xvfb=${freeDisplays[2]}
overTcp=${freeDisplays[3]}

listen() { # PATH (a leading @ for an abstract name)
    perl -MIO::Socket -e '(my $where = $ARGV[0]) =~ s/^@/\0/;
        my $socket = IO::Socket::UNIX->new(Type => SOCK_STREAM, Local => $where, Listen => 1)
            or die "$where: $!";
        # Accepted and closed at once: a backlog left full would block the next client.
        close $socket->accept while 1' "$1" &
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
# An X server reached over TCP, as ssh -X forwards one (DISPLAY=localhost:10.0).
perl -MIO::Socket -e 'my $socket = IO::Socket::INET->new(LocalAddr => "127.0.0.1", LocalPort => $ARGV[0],
        Listen => 1, ReuseAddr => 1) or die "port $ARGV[0]: $!"; close $socket->accept while 1' \
    $((6000 + overTcp)) &
servers+=($!)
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
tries=0
until grep -qi "$(tcpPort "$overTcp")" /proc/net/tcp; do
    tries=$((tries + 1))
    [ $tries -lt 100 ] || { echo "scripts_test: nothing listens on port $((6000 + overTcp))" >&2; exit 1; }
    sleep 0.05
done

# name | fakes left out of PATH, and files (with a /) of the fake root | environment | command |
# exit code | checks
# A check is [!]out|err|calls:REGEX, the output, error output or recorded calls matching (or
# with !, not matching) REGEX; checks are joined by " && ". {NONE}, {ABSTRACT}, {XVFB}, {TCP}
# and {WORK} stand for the free display, the display with only an abstract socket, the Xvfb's
# display, the display whose TCP port listens and the scratch folder.
rows='
test help | | | scripts/test.sh --help | 0 | out:^Usage: scripts/test.sh \[PRESET\]$ && out:asan && !calls:.
test -h | | | scripts/test.sh -h | 0 | out:^Usage: scripts/test.sh && out:SIFROVANIE_NO_APT && !calls:.
test unknown preset | | | scripts/test.sh foo | 2 | err:unknown preset .foo. && err:^Usage: scripts/test.sh && !out:. && !calls:.
test configure-only preset | | | scripts/test.sh release | 2 | err:unknown preset .release. && !calls:.
test unknown option | | | scripts/test.sh --verbose | 2 | err:unknown option .--verbose. && err:^Usage: && !calls:.
test two presets | | | scripts/test.sh dev ci | 2 | err:one preset at most && !calls:.
test default preset, jobs from nproc | | | scripts/test.sh | 0 | calls:^cmake --preset dev$ && calls:^cmake --build --preset dev -j 7$ && calls:^ctest --preset dev -j 7$ && !calls:apt-get
test ci preset | | | scripts/test.sh ci | 0 | calls:^cmake --preset ci$ && calls:^ctest --preset ci -j 7$
test ci preset installs the benchmark library | | FAKE_MISSING=libbenchmark-dev | scripts/test.sh ci | 0 | calls:^apt-get install .* libbenchmark-dev$ && calls:^ctest --preset ci
test dev preset needs no benchmark library | | FAKE_MISSING=libbenchmark-dev | scripts/test.sh | 0 | !calls:apt-get && calls:^ctest --preset dev
test jobs from the environment | | CMAKE_BUILD_PARALLEL_LEVEL=3 CTEST_PARALLEL_LEVEL=1 | scripts/test.sh asan | 0 | calls:^cmake --build --preset asan -j 3$ && calls:^ctest --preset asan -j 1$
test jobs set empty, from nproc | | CMAKE_BUILD_PARALLEL_LEVEL= CTEST_PARALLEL_LEVEL= | scripts/test.sh | 0 | calls:^cmake --build --preset dev -j 7$ && calls:^ctest --preset dev -j 7$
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
run X server, screen given | | DISPLAY=:{XVFB}.0 | scripts/run.sh | 0 | calls:^sifrovanie started$
run X server, unix host | | DISPLAY=unix:{XVFB} | scripts/run.sh | 0 | calls:^sifrovanie started$
run X server, unix host and screen | | DISPLAY=unix:{ABSTRACT}.0 | scripts/run.sh | 0 | calls:^sifrovanie started$
run X server over TCP, as ssh -X gives it | | DISPLAY=localhost:{TCP}.0 | scripts/run.sh | 0 | calls:^sifrovanie started$
run X display over TCP by name without a server | | DISPLAY=localhost:{NONE}.0 | scripts/run.sh | 1 | err:no X server answers at DISPLAY=localhost:{NONE}.0 && !calls:.
run X display over TCP on a socket only | | DISPLAY=localhost:{XVFB} | scripts/run.sh | 1 | err:no X server answers && !calls:.
run display of a form not known, left to Qt | | DISPLAY=some-display | scripts/run.sh | 0 | calls:^sifrovanie started$
run build jobs from the environment | | CMAKE_BUILD_PARALLEL_LEVEL=1 DISPLAY=:{XVFB} | scripts/run.sh | 0 | calls:^cmake --build --preset app -j 1$
run Wayland compositor, relative name | | XDG_RUNTIME_DIR={WORK} WAYLAND_DISPLAY=wayland-live | scripts/run.sh | 0 | calls:^sifrovanie started$
run Wayland answers, X does not | | DISPLAY=:{NONE} WAYLAND_DISPLAY={WORK}/wayland-live | scripts/run.sh | 0 | calls:^sifrovanie started$
run offscreen needs no display | | QT_QPA_PLATFORM=offscreen | scripts/run.sh | 0 | calls:^sifrovanie started$
run vnc needs no display | | QT_QPA_PLATFORM=vnc | scripts/run.sh | 0 | calls:^sifrovanie started$
run xcb without a display | | QT_QPA_PLATFORM=xcb | scripts/run.sh | 1 | err:DISPLAY && !calls:.
run xcb with an X server | | QT_QPA_PLATFORM=xcb DISPLAY=:{XVFB} | scripts/run.sh | 0 | calls:^sifrovanie started$
run xcb when only Wayland answers | | QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR={WORK} WAYLAND_DISPLAY=wayland-live | scripts/run.sh | 1 | err:QT_QPA_PLATFORM=xcb needs an X server, and DISPLAY is not set && !calls:.
run xcb when X does not answer, Wayland does | | QT_QPA_PLATFORM=xcb DISPLAY=:{NONE} WAYLAND_DISPLAY={WORK}/wayland-live | scripts/run.sh | 1 | err:no X server answers at DISPLAY=:{NONE} && !err:Wayland && !calls:.
run wayland with a compositor | | QT_QPA_PLATFORM=wayland XDG_RUNTIME_DIR={WORK} WAYLAND_DISPLAY=wayland-live | scripts/run.sh | 0 | calls:^sifrovanie started$
run wayland when only X answers | | QT_QPA_PLATFORM=wayland DISPLAY=:{XVFB} | scripts/run.sh | 1 | err:QT_QPA_PLATFORM=wayland needs a Wayland compositor, and WAYLAND_DISPLAY is not set && !calls:.
run wayland-egl when the compositor is gone | | QT_QPA_PLATFORM=wayland-egl DISPLAY=:{XVFB} WAYLAND_DISPLAY={WORK}/wayland-gone | scripts/run.sh | 1 | err:no Wayland compositor answers && !err:X server && !calls:.
run platforms in turn, the second answers | | QT_QPA_PLATFORM=wayland;xcb DISPLAY=:{XVFB} | scripts/run.sh | 0 | calls:^sifrovanie started$
run platforms in turn, none answers | | QT_QPA_PLATFORM=wayland;xcb DISPLAY=:{NONE} WAYLAND_DISPLAY={WORK}/wayland-gone | scripts/run.sh | 1 | err:no Wayland compositor answers && err:no X server answers && !calls:.
run xcb with an option | | QT_QPA_PLATFORM=xcb:nomitshm DISPLAY=:{NONE} | scripts/run.sh | 1 | err:no X server answers && !calls:.
install quietly as root | | FAKE_MISSING=ninja-build | scripts/test.sh | 0 | out:^Installing Debian packages: ninja-build$ && !out:Reading package lists && !err:. && calls:^apt-get install -y -q --no-install-recommends ninja-build$ && !calls:^sudo && calls:^ctest
install through sudo when not root | | FAKE_UID=1000 FAKE_MISSING=xauth | scripts/test.sh | 0 | calls:^sudo apt-get update && calls:^sudo env DEBIAN_FRONTEND=noninteractive apt-get install .* xauth$
not root and no sudo | sudo | FAKE_UID=1000 FAKE_MISSING=xauth | scripts/test.sh | 1 | err:install them as root, or set SIFROVANIE_NO_APT=1 && !calls:.
failing install shows apt output | | FAKE_MISSING=clang-format FAKE_APT_FAIL=clang-format | scripts/test.sh | 1 | err:Reading package lists && err:E: Unable to locate package clang-format && err:apt-get failed && !calls:^cmake
all installed, no apt | | | scripts/run.sh --help | 0 | !calls:apt-get
no apt, tool found | | SIFROVANIE_NO_APT=1 FAKE_MISSING=ninja-build DISPLAY=:{XVFB} | scripts/run.sh | 0 | !calls:apt-get && calls:^sifrovanie started$
no apt 0 installs | | SIFROVANIE_NO_APT=0 FAKE_MISSING=ninja-build | scripts/test.sh | 0 | calls:^apt-get install .* ninja-build$ && calls:^ctest
no apt empty installs | | SIFROVANIE_NO_APT= FAKE_MISSING=ninja-build | scripts/test.sh | 0 | calls:^apt-get install .* ninja-build$ && calls:^ctest
no apt, header found | | SIFROVANIE_NO_APT=1 FAKE_MISSING=libxkbcommon-dev | scripts/test.sh | 0 | !err:. && !calls:apt-get && calls:^ctest
no apt, header missing | usr/include/xkbcommon/xkbcommon.h | SIFROVANIE_NO_APT=1 FAKE_MISSING=libxkbcommon-dev | scripts/test.sh | 1 | err:xkbcommon.h \(Debian: libxkbcommon-dev\) && !calls:.
no apt, tool missing | ninja | SIFROVANIE_NO_APT=1 FAKE_MISSING=ninja-build | scripts/test.sh | 1 | err:command ninja \(Debian: ninja-build\) && !calls:.
no apt, package not checkable | | SIFROVANIE_NO_APT=1 FAKE_MISSING=qt6-translations-l10n | scripts/test.sh | 0 | err:not checked: qt6-translations-l10n && !calls:apt-get && calls:^ctest
not Debian, tools found | dpkg-query apt-get | | scripts/test.sh | 0 | !out:Installing && calls:^ctest --preset dev
not Debian, tool missing | dpkg-query apt-get clang-format | | scripts/test.sh | 1 | err:command clang-format \(Debian: clang-format\) && !err:ninja && !calls:.
not Debian, header missing | dpkg-query apt-get usr/include/xkbcommon/xkbcommon.h | | scripts/test.sh | 1 | err:file [^ ]*/usr/include/xkbcommon/xkbcommon.h \(Debian: libxkbcommon-dev\) && !err:xcb.h && !calls:.
not Debian, no Qt | dpkg-query apt-get usr/lib/x86_64-linux-gnu/cmake/Qt6/Qt6Config.cmake | | scripts/test.sh | 1 | err:cmake Qt6 \(Debian: qt6-base-dev\) && !calls:.
not Debian, Qt under CMAKE_PREFIX_PATH | dpkg-query apt-get usr/lib/x86_64-linux-gnu/cmake/Qt6/Qt6Config.cmake | CMAKE_PREFIX_PATH=/nowhere:{WORK}/qt | scripts/test.sh | 0 | calls:^ctest --preset dev
not Debian, ci preset | dpkg-query apt-get | | scripts/test.sh ci | 0 | !err:missing && calls:^ctest --preset ci
not Debian, ci preset without the benchmark library | dpkg-query apt-get usr/lib/x86_64-linux-gnu/cmake/benchmark/benchmarkConfig.cmake | | scripts/test.sh ci | 1 | err:cmake benchmark \(Debian: libbenchmark-dev\) && !calls:.
not Debian, no screen-reader bindings | dpkg-query apt-get usr/lib/python3/dist-packages/pyatspi/__init__.py | | scripts/test.sh | 1 | err:python3-pyatspi && !calls:.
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
    text=${text//\{TCP\}/$overTcp}
    text=${text//\{WORK\}/$work}
}

passed=0 failed=0 skipped=0
while IFS='|' read -r name without environment command expected checks; do
    for field in name without environment command expected checks; do trim $field; done
    [ -n "$name" ] || continue
    if [[ "$environment $checks" == *{XVFB}* ]] && ! $haveXvfb; then
        echo "skipped (no Xvfb): $name"
        skipped=$((skipped + 1))
        continue
    fi
    fill environment
    fill checks
    path=$system
    for dir in "$fakes"/*; do
        [[ " $without " == *" ${dir##*/} "* ]] || path=$dir:$path
    done
    # Files of the fake root left out: put aside for this row.
    hidden=()
    for file in $without; do
        [[ $file == */* ]] || continue
        mv "$fs/$file" "$fs/$file.hidden" && hidden+=("$fs/$file")
    done
    : >"$calls"
    # The row's assignments and command are split into words.
    (cd "$root" && timeout 60 env -i HOME="$HOME" PATH="$path" FAKE_CALLS="$calls" \
        $environment $command) >"$work/out" 2>"$work/err"
    status=$?
    for file in "${hidden[@]}"; do mv "$file.hidden" "$file"; done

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

echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ] || exit 1
# The rest passed: CTest shows the test as skipped, with the reason.
if [ "$skipped" -gt 0 ]; then
    echo "Skipped in part, not installed: Xvfb"
    exit 77
fi
