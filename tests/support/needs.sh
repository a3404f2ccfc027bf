#!/bin/sh
# Runs a test's command when the tools it needs are installed; otherwise reports the test as
# skipped to CTest (exit code 77, the tests' SKIP_RETURN_CODE), naming what is missing.
# Usage: needs.sh TOOL... -- COMMAND [ARGUMENT...]
# A TOOL is a command on PATH, python3:MODULE for a module of /usr/bin/python3, or several
# absolute paths joined by | of which one must be there.
missing=
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    case "$1" in
    python3:*)
        /usr/bin/python3 -c "import ${1#python3:}" >/dev/null 2>&1 ||
            missing="$missing, Python module ${1#python3:}" ;;
    /*)
        found=
        for path in $(echo "$1" | tr '|' ' '); do
            [ -e "$path" ] && found=1
        done
        [ -n "$found" ] || missing="$missing, ${1%%|*}" ;;
    *) command -v "$1" >/dev/null 2>&1 || missing="$missing, $1" ;;
    esac
    shift
done
if [ "${1:-}" != -- ] || [ $# -lt 2 ]; then
    echo "usage: needs.sh TOOL... -- COMMAND [ARGUMENT...]" >&2
    exit 2
fi
shift
if [ -n "$missing" ]; then
    echo "Skipped, not installed: ${missing#, }"
    exit 77
fi
exec "$@"
