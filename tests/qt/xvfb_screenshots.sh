#!/usr/bin/env bash
# Runs the desktop program on a virtual X display, drives it with the keyboard and takes
# screenshots: the empty window, Maze > Generate at 6x8 and at 24x32, the size rules after
# resizes, and a maximised window. First on a bare display (no window manager, so no
# decorations: the outer size is the window's own), then, when openbox and wmctrl are
# installed, under that window manager, which decorates and maximises the window.
#
#   tests/qt/xvfb_screenshots.sh [path/to/tressaline] [output directory]
#
# Needs: xvfb (xvfb-run), xauth, xdotool, x11-utils (xwininfo, xprop), imagemagick
# (import); optionally openbox and wmctrl. Prints one line per check and exits nonzero when
# a check fails.
set -euo pipefail

prog=$(realpath "${1:-build/tressaline}")
out=${2:-/tmp/tressaline-screenshots}

if [ -z "${TRESSALINE_IN_XVFB:-}" ]; then
    for tool in xvfb-run xdotool xwininfo xprop import; do
        command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
    done
    exec xvfb-run -a -s "-screen 0 1024x768x24" env TRESSALINE_IN_XVFB=1 "$0" "$prog" "$out"
fi

mkdir -p "$out"
rm -f "$out"/*.png
failures=0
pid=
wm_pid=

check() {  # check NAME EXPECTED ACTUAL
    if [ "$2" = "$3" ]; then
        echo "ok   $1: $3"
    else
        echo "FAIL $1: expected $2, got $3"
        failures=$((failures + 1))
    fi
}

cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
}
trap cleanup EXIT

start_program() {
    "$prog" &
    pid=$!
    wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Untitled - Tressaline$' | head -1)
    sleep 1.5  # let the first paint and any refit of the opening size settle
    xdotool windowfocus --sync "$wid" 2>/dev/null || true
}

# The decorations that a window manager adds: left, right, top and bottom extents.
extents() {
    local e
    e=$(xprop -id "$wid" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
    echo "${e:-0,0,0,0}"
}

# The outer rectangle, decorations included: WIDTHxHEIGHT+X+Y.
outer_rect() {
    local l r t b
    IFS=, read -r l r t b <<<"$(extents)"
    local info x y w h
    info=$(xwininfo -id "$wid")
    x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    w=$(sed -n 's/.*Width: *//p' <<<"$info")
    h=$(sed -n 's/.*Height: *//p' <<<"$info")
    echo "$((w + l + r))x$((h + t + b))+$((x - l))+$((y - t))"
}

outer_size() { local rect; rect=$(outer_rect); echo "${rect%%+*}"; }

keys() {
    for k in "$@"; do
        xdotool key --clearmodifiers "$k"
        sleep 0.15
    done
    sleep 0.5
}

# Keys for the main window: on a bare display nothing gives the focus back to it when a box
# closes, so it is focused first.
main_keys() {
    xdotool windowfocus --sync "$wid" 2>/dev/null || true
    keys "$@"
}

generate() { main_keys alt+m g; }
size_24x32() { main_keys alt+s Down Down Down Down Down Down Return; }

shot_screen() {  # the top-left 640x480 of the screen, where the bare window and its boxes lie
    import -window root -crop 640x480+0+0 +repage "$out/$1.png"
    echo "shot $out/$1.png (screen)"
}

shot() {  # the window with its decorations, cut out of the screen
    local rect
    rect=$(outer_rect)
    import -window root -crop "$rect" +repage "$out/$1.png"
    echo "shot $out/$1.png ($rect)"
}

resize_to() {  # a resize of the window's outer size as a user's drag would make it
    local l r t b
    IFS=, read -r l r t b <<<"$(extents)"
    xdotool windowsize "$wid" $(($1 - l - r)) $(($2 - t - b))
    sleep 0.7
}

quit_program() {
    main_keys alt+f x
    local rc=0
    wait "$pid" || rc=$?
    pid=
    check "exit code after File > Exit" 0 "$rc"
}

echo "== bare display, no window manager"
start_program
check "opening outer size" 400x400 "$(outer_size)"
shot 01-bare-start
main_keys alt+f
shot_screen 01a-bare-file-menu
keys Escape Escape
main_keys alt+s
shot_screen 01b-bare-size-menu
keys Escape Escape
main_keys alt+h a
shot_screen 01c-bare-about-box
keys Return
main_keys alt+h i
shot_screen 01d-bare-instructions-box
keys Return
main_keys alt+h p
shot_screen 01e-bare-price-box
keys Return
main_keys ctrl+p
shot_screen 01f-bare-print-dialog
keys Escape
check "title after the boxes" "Untitled - Tressaline" "$(xdotool getwindowname "$wid")"
generate
shot 02-bare-6x8-generated
size_24x32
generate
shot 03-bare-24x32-generated
for case in 250x500:300x500 500x120:500x300 200x200:300x300 300x300:300x300 640x480:640x480; do
    req=${case%%:*}
    resize_to "${req%x*}" "${req#*x}"
    check "resize to $req" "${case#*:}" "$(outer_size)"
done
shot 04-bare-24x32-640x480
resize_to 300 300
shot 05-bare-24x32-300x300
resize_to 1024 768
shot 06-bare-24x32-full-screen
quit_program

if command -v openbox >/dev/null && command -v wmctrl >/dev/null; then
    echo "== openbox"
    openbox >/dev/null 2>&1 &
    wm_pid=$!
    sleep 1
    start_program
    check "opening outer size, decorations included" 400x400 "$(outer_size)"
    generate
    shot 07-openbox-6x8-generated
    wmctrl -i -r "$wid" -b add,maximized_vert,maximized_horz
    sleep 1
    shot 08-openbox-6x8-maximised
    size_24x32
    generate
    shot 09-openbox-24x32-maximised
    state=$(xprop -id "$wid" _NET_WM_STATE | grep -c MAXIMIZED_HORZ || true)
    check "still maximised after its size change" 1 "$state"
    wmctrl -i -r "$wid" -b remove,maximized_vert,maximized_horz
    sleep 1
    resize_to 250 500
    check "resize to 250x500 under the window manager" 300x500 "$(outer_size)"
    shot 10-openbox-24x32-300x500
    xdotool windowminimize --sync "$wid"
    sleep 0.5
    wmctrl -i -a "$wid"
    sleep 1
    check "size after minimising and restoring" 300x500 "$(outer_size)"
    quit_program

    start_program
    wmctrl -i -c "$wid"  # the close box
    rc=0
    wait "$pid" || rc=$?
    pid=
    check "exit code after the close box" 0 "$rc"
else
    echo "openbox or wmctrl not installed: no decorated or maximised screenshots"
    if [ -n "${TRESSALINE_REQUIRE_WM:-}" ]; then
        echo "FAIL the window manager checks need openbox and wmctrl"
        failures=$((failures + 1))
    fi
fi

echo "$failures check(s) failed; screenshots in $out"
[ "$failures" -eq 0 ]
