#!/usr/bin/env bash
# The desktop program's two standard options, run as a process with no display at all (no
# DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM): --help and --version answer on standard
# output and exit 0, wherever they stand; a standard output that cannot be written is an
# error on standard error and exit status 1.
#
#   tests/package/command_line.sh path/to/tressaline VERSION
#
# Prints one line per check; exits nonzero when a check fails.
set -uo pipefail

prog=${1:?usage: $0 path/to/tressaline VERSION}
version=${2:?usage: $0 path/to/tressaline VERSION}
[ -x "$prog" ] || { echo "FAIL no program at $prog"; exit 1; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tressaline-cmdline-XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
failures=0

check() {  # check NAME EXPECTED ACTUAL
    if [ "$2" = "$3" ]; then
        echo "ok   $1"
    else
        printf 'FAIL %s\n  expected: %s\n  actual:   %s\n' "$1" "$2" "$3"
        failures=$((failures + 1))
    fi
}

# Runs the program without any display in an emptied environment and a scratch home;
# standard output and error go to $scratch/out and $scratch/err, the status to $rc.
# Ten seconds at most: a program that waits for a display fails.
run() {
    env -i PATH=/usr/bin:/bin HOME="$scratch" LANG=C.UTF-8 \
        timeout 10 "$prog" "$@" >"$scratch/out" 2>"$scratch/err"
    rc=$?
}

for args in "--help" "/p maze.txt --help" "--help --version" "-bogus --help"; do
    # shellcheck disable=SC2086
    run $args
    check "'$args': exit status" 0 "$rc"
    check "'$args': nothing on standard error" "" "$(cat "$scratch/err")"
    check "'$args': the usage line" "Usage: tressaline [FILE]" "$(head -1 "$scratch/out")"
    for option in "/p FILE" "/pt FILE PRINTER" "--help" "--version"; do
        check "'$args': help lists $option" 1 \
            "$(grep -c -- "^ *$option  " "$scratch/out")"
    done
done

for args in "--version" "maze.txt --version" "--version --help"; do
    # shellcheck disable=SC2086
    run $args
    check "'$args': exit status" 0 "$rc"
    check "'$args': nothing on standard error" "" "$(cat "$scratch/err")"
    check "'$args': the version line" "tressaline $version" "$(head -1 "$scratch/out")"
    check "'$args': a copyright line" 1 "$(grep -c '^Copyright (C) [0-9]\{4\} ' "$scratch/out")"
done

# The name the program was started under is the one the usage line shows.
ln -s "$(realpath "$prog")" "$scratch/maze-prog"
env -i PATH=/usr/bin:/bin HOME="$scratch" timeout 10 "$scratch/maze-prog" --help >"$scratch/out" 2>&1
check "a link's name in the usage line" "Usage: maze-prog [FILE]" "$(head -1 "$scratch/out")"

# A full standard output, and a closed one.
env -i PATH=/usr/bin:/bin HOME="$scratch" timeout 10 "$prog" --help >/dev/full 2>"$scratch/err"
check "--help into a full device: exit status" 1 "$?"
check "--help into a full device: the message" \
    "tressaline: cannot write to standard output: No space left on device" "$(cat "$scratch/err")"
env -i PATH=/usr/bin:/bin HOME="$scratch" timeout 10 "$prog" --version >&- 2>"$scratch/err"
check "--version with standard output closed: exit status" 1 "$?"
check "--version with standard output closed: the message" \
    "tressaline: cannot write to standard output: Bad file descriptor" "$(cat "$scratch/err")"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
