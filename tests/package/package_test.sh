#!/usr/bin/env bash
# Makes the Debian package from a build directory and checks it: its control fields and
# that its dependencies are installed, exactly the files it should hold, its copyright file
# and changelog, lintian's verdict (no error, no warning), then, installed,
# both programs from their installed paths (the renderer writes a PNG; the desktop program
# starts on a virtual display, shows the installed icon under the class that its desktop
# entry names and ends through File > Exit), the desktop entry, the metainfo and the man
# pages, which must name every option that the programs' --help lists.
#
#   tests/package/package_test.sh BUILD_DIR VERSION
#
# The package is unpacked into a scratch folder; with TRESSALINE_CI=1, as root, on a
# machine where it is not installed yet, it is installed with dpkg -i instead and removed
# afterwards. Needs cpack, dpkg-deb, lintian, desktop-file-validate (desktop-file-utils),
# appstreamcli (appstream), man (man-db), file, xvfb-run, xdotool, xprop, convert
# (imagemagick), col (bsdextrautils, with man-db), gzip. Prints one line per check; exits
# nonzero when a check fails.
set -uo pipefail

build=$(realpath "${1:?usage: $0 BUILD_DIR VERSION}")
version=${2:?usage: $0 BUILD_DIR VERSION}

if [ -z "${TRESSALINE_IN_XVFB:-}" ]; then
    missing=()
    for tool in cpack dpkg-deb dpkg-query lintian desktop-file-validate appstreamcli man \
                file col xvfb-run xdotool xprop convert od gzip; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    if [ ${#missing[@]} -ne 0 ]; then
        echo "FAIL missing tools: ${missing[*]}"
        exit 1
    fi
    exec xvfb-run -a -s "-screen 0 1024x768x24" env TRESSALINE_IN_XVFB=1 "$0" "$@"
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tressaline-package-XXXXXX") || exit 1
installed=
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    if [ -n "$installed" ]; then
        dpkg -P tressaline >/dev/null && echo "removed the package" ||
            echo "FAIL could not remove the package"
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT
failures=0

check() {  # check NAME EXPECTED ACTUAL
    if [ "$2" = "$3" ]; then
        echo "ok   $1"
    else
        printf 'FAIL %s\n  expected: %s\n  actual:   %s\n' "$1" "$2" "$3"
        failures=$((failures + 1))
    fi
}
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed"
        exit 1
    fi
    echo "all checks passed"
    exit 0
}

# ---------------------------------------------------------------------------------------
# The package and its control fields.

if ! (cd "$build" && cpack -G DEB -B "$scratch/pkg" >"$scratch/cpack.log" 2>&1); then
    cat "$scratch/cpack.log"
    check "cpack makes the package" 0 1
    finish
fi
debs=("$scratch"/pkg/tressaline_*.deb)
check "one package" 1 "${#debs[@]}"
deb=${debs[0]}
arch=$(dpkg --print-architecture)
check "file name" "tressaline_${version}_${arch}.deb" "$(basename "$deb")"
field() { dpkg-deb -f "$deb" "$1"; }
check "Package" tressaline "$(field Package)"
check "Version (the version block's)" "$version" "$(field Version)"
check "Architecture" "$arch" "$(field Architecture)"
check "Maintainer is a name and an address" 1 "$(field Maintainer | grep -c '^[^<]\+ <[^@ ]\+@[^> ]\+>$')"
check "Section" games "$(field Section)"
description=$(field Description)
check "Description has a summary line" 1 "$(head -1 <<<"$description" | grep -c '^[a-z].\{10,79\}$')"
check "Description has a long text" 1 "$([ "$(wc -l <<<"$description")" -ge 3 ] && echo 1)"
echo "     size $(stat -c %s "$deb") bytes, installed size $(field Installed-Size) KiB"

# The dependencies are what dpkg-shlibdeps found for the programs' libraries, and each is
# satisfied here.
depends=$(field Depends)
echo "     Depends: $depends"
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6; do
    check "Depends names $lib" 1 "$(tr ',' '\n' <<<"$depends" | grep -c "^ *$lib\( \|$\)")"
done
IFS=',' read -r -a entries <<<"$depends"
for entry in "${entries[@]}"; do
    satisfied=0
    IFS='|' read -r -a alternatives <<<"$entry"
    for alternative in "${alternatives[@]}"; do
        # "name (op version)" or "name"
        read -r name relation <<<"$alternative"
        name=${name%%:*}
        have=$(dpkg-query -W -f='${db:Status-Abbrev} ${Version}' "$name" 2>/dev/null | head -1)
        [[ "$have" == ii* ]] || continue
        have=${have##* }
        if [ -z "$relation" ]; then
            satisfied=1
        else
            relation=${relation#(}
            relation=${relation%)}
            read -r op wanted <<<"$relation"
            dpkg --compare-versions "$have" "$op" "$wanted" && satisfied=1
        fi
    done
    check "dependency installed: ${entry# }" 1 "$satisfied"
done

# Exactly these files, nothing else.
icons=()
for side in 16 32 48 64 128 256; do
    icons+=("./usr/share/icons/hicolor/${side}x${side}/apps/tressaline.png")
done
expected=$(printf '%s\n' ./usr/bin/tressaline ./usr/bin/tressaline-render \
    ./usr/share/applications/tressaline.desktop \
    "${icons[@]}" ./usr/share/icons/hicolor/scalable/apps/tressaline.svg \
    ./usr/share/metainfo/com.example.tressaline.metainfo.xml \
    ./usr/share/man/man1/tressaline.1.gz ./usr/share/man/man1/tressaline-render.1.gz \
    ./usr/share/doc/tressaline/copyright ./usr/share/doc/tressaline/changelog.gz \
    ./usr/share/lintian/overrides/tressaline | sort)
check "the files of the package" "$expected" \
    "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)"
check "every file is owned by root" "" \
    "$(dpkg-deb -c "$deb" | awk '$2 != "root/root" { print $6 " " $2 }')"

# lintian: no error and no warning (an error it is told to overlook carries its reason in
# the package's overrides); what it only notes is shown.
lintian --fail-on error,warning --display-info "$deb" >"$scratch/lintian.log" 2>"$scratch/lintian.err"
status=$?
sed 's/^/     lintian: /' "$scratch/lintian.log"
[ "$status" -eq 0 ] || cat "$scratch/lintian.err"
check "lintian: no error or warning" "" "$(grep '^[EW]: ' "$scratch/lintian.log")"
check "lintian's exit status" 0 "$status"

# ---------------------------------------------------------------------------------------
# Installed: into the system (CI) or unpacked into a scratch root.

if [ "${TRESSALINE_CI:-}" = 1 ] && [ "$(id -u)" -eq 0 ] &&
    ! dpkg-query -W -f='${db:Status-Abbrev}' tressaline 2>/dev/null | grep -q '^ii'; then
    if dpkg -i "$deb" >"$scratch/dpkg.log" 2>&1; then
        installed=1
        root=
        echo "     installed with dpkg -i"
    else
        cat "$scratch/dpkg.log"
        check "dpkg -i installs the package" 0 1
        finish
    fi
else
    root=$scratch/root
    dpkg-deb -x "$deb" "$root"
    echo "     unpacked into $root"
fi

for p in tressaline tressaline-render; do
    check "$p is a stripped executable" 1 \
        "$(file -b "$root/usr/bin/$p" | grep -c '^ELF .* executable.*, stripped$')"
done
for side in 16 32 48 64 128 256; do
    check "icon ${side}x${side}" "PNG image data, $side x $side, 8-bit/color RGBA, non-interlaced" \
        "$(file -b "$root/usr/share/icons/hicolor/${side}x${side}/apps/tressaline.png")"
done
check "scalable icon" "SVG Scalable Vector Graphics image" \
    "$(file -b "$root/usr/share/icons/hicolor/scalable/apps/tressaline.svg")"

# Without any display, as a user's shell would run them.
bare() { env -i PATH=/usr/bin:/bin HOME="$scratch" timeout 30 "$@"; }
check "installed tressaline --version" "tressaline $version" \
    "$(bare "$root/usr/bin/tressaline" --version | head -1)"

# The copyright file in the machine-readable format, naming the holder and year of the
# program's own copyright line; the changelog's newest entry is this version, compressed as
# gzip -9n makes it (the same text gives the same bytes).
doc=$root/usr/share/doc/tressaline
check "copyright: the machine-readable format" \
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
    "$(head -1 "$doc/copyright")"
notice=$(bare "$root/usr/bin/tressaline" --version | sed -n 2p)
check "copyright: the program's notice" "Copyright: ${notice#Copyright (C) }" \
    "$(grep '^Copyright: ' "$doc/copyright")"
check "changelog: the newest entry is this version" 1 \
    "$(gzip -dc "$doc/changelog.gz" | head -1 | grep -c "^tressaline ($version) ")"
gzip -dc "$doc/changelog.gz" | gzip -9n >"$scratch/changelog.gz"
check "changelog: compressed as gzip -9n" "" "$(cmp "$doc/changelog.gz" "$scratch/changelog.gz" 2>&1)"
check "installed tressaline-render --version" "tressaline-render $version" \
    "$(bare "$root/usr/bin/tressaline-render" --version | head -1)"
bare "$root/usr/bin/tressaline-render" --seed 1 -o "$scratch/maze.png"
check "the renderer's exit status" 0 "$?"
check "the renderer wrote a PNG" "PNG image data, 640 x 480" \
    "$(file -b "$scratch/maze.png" | cut -d, -f1,2)"

# The desktop entry and the metainfo.
desktop=$root/usr/share/applications/tressaline.desktop
check "desktop-file-validate" "" "$(desktop-file-validate "$desktop" 2>&1)"
entry() { sed -n "s/^$1=//p" "$desktop"; }
check "Exec starts the installed program with a file" "tressaline %f" "$(entry Exec)"
check "Exec's program is installed" 1 "$([ -x "$root/usr/bin/$(entry Exec | cut -d' ' -f1)" ] && echo 1)"
check "Icon names the installed icon" tressaline "$(entry Icon)"
metainfo=$root/usr/share/metainfo/com.example.tressaline.metainfo.xml
appstreamcli validate --no-net "$metainfo" >"$scratch/appstream.log" 2>&1
status=$?
[ "$status" -eq 0 ] || cat "$scratch/appstream.log"
check "appstreamcli validate --no-net" 0 "$status"
check "metainfo launches the desktop entry" 1 \
    "$(grep -c '<launchable type="desktop-id">tressaline.desktop</launchable>' "$metainfo")"
check "metainfo release is the version" 1 "$(grep -c "<release version=\"$version\"" "$metainfo")"

# The man pages: no warnings, and every option of --help in them.
for p in tressaline tressaline-render; do
    page=$root/usr/share/man/man1/$p.1.gz
    check "man $p: no warnings" "" "$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"
    MANWIDTH=80 man -l "$page" 2>/dev/null | col -b >"$scratch/$p.txt"
    check "man $p: the NAME line" 1 "$(grep -c "^ *$p \+- " "$scratch/$p.txt")"
    for section in SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" EXAMPLES; do
        check "man $p: section $section" 1 "$(grep -c "^$section\$" "$scratch/$p.txt")"
    done
    # The options that --help lists at the start of its option lines, "-o, --output FILE"
    # giving -o and --output, each of which must head an item of the man page's OPTIONS
    # (a line indented by 7, alone or after another option of the item).
    options=$(bare "$root/usr/bin/$p" --help | grep -E '^ {2,}[-/]' |
        grep -oE '^ +((--?[a-zA-Z][a-zA-Z-]*|/[a-z]+),? )+' | tr ', ' '\n\n' | sed '/^$/d' |
        sort -u)
    check "--help of $p lists options" 1 "$([ "$(wc -l <<<"$options")" -ge 4 ] && echo 1)"
    awk '/^OPTIONS$/ { on = 1; next } /^[A-Z]/ { on = 0 } on' "$scratch/$p.txt" \
        >"$scratch/$p.options"
    for option in $options; do
        check "man $p has an item for $option" 1 "$(grep -cE -- \
            "^ {7}([-/][^ ,]*( [A-Z]+)*, )?$option( |,|\$)" "$scratch/$p.options")"
    done
    # And the other way round: the options that head the items of OPTIONS in the page's
    # source (the line after each .TP) are all options that --help lists.
    items=$(zcat "$page" | awk '/^\.SH/ { on = ($0 == ".SH OPTIONS") } on && prev == ".TP"; { prev = $0 }' |
        sed -E 's/^\.[A-Z]+ //; s/\\f[RBIP]//g; s/\\-/-/g; s/"//g' |
        grep -oE '(^|[ ,])(--?[a-zA-Z][a-zA-Z-]*|/[a-z]+)' | tr -d ' ,' | sort -u)
    check "man $p has items" 1 "$([ "$(wc -l <<<"$items")" -ge 4 ] && echo 1)"
    check "man $p documents no option that --help lacks" "" "$(comm -23 <(echo "$items") <(echo "$options"))"
done

# The desktop program from its installed path on this virtual display: the class of its
# window is the desktop entry's StartupWMClass, its icon is the installed 32-pixel icon,
# and File > Exit ends it with status 0.
env -u QT_QPA_PLATFORM HOME="$scratch" "$root/usr/bin/tressaline" 2>"$scratch/desktop.err" &
pid=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Untitled - Tressaline$' | head -1)
if [ -z "$wid" ]; then
    cat "$scratch/desktop.err"
    check "the installed program shows its window" 1 0
    finish
fi
check "window class is StartupWMClass" "$(entry StartupWMClass)" \
    "$(xprop -id "$wid" -notype -f WM_CLASS 8s ' $1\n' WM_CLASS | sed 's/^[^ ]* *"\(.*\)"$/\1/')"
# Both as one number per line: the width, the height, then each pixel as ARGB.
xprop -id "$wid" -notype -f _NET_WM_ICON 32c ' $0+\n' _NET_WM_ICON |
    sed 's/^[^ ]* //' | tr -d ' ' | tr ',' '\n' >"$scratch/window-icon"
{
    printf '32\n32\n'
    convert "$root/usr/share/icons/hicolor/32x32/apps/tressaline.png" -depth 8 rgba:- |
        od -An -tu1 -w4 -v | awk '{ printf "%.0f\n", $4 * 16777216 + $1 * 65536 + $2 * 256 + $3 }'
} >"$scratch/file-icon"
check "the window's icon is the installed 32-pixel icon" "" \
    "$(diff "$scratch/file-icon" "$scratch/window-icon" | head -5)"
check "the icon has its 32x32 pixels" 1026 "$(wc -l <"$scratch/file-icon")"
sleep 1
xdotool windowfocus --sync "$wid" 2>/dev/null
xdotool key --clearmodifiers alt+f
sleep 0.5
xdotool key --clearmodifiers x
for _ in $(seq 100); do  # 20 seconds at most
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
done
if kill -0 "$pid" 2>/dev/null; then
    status="still running"
else
    status=0
    wait "$pid" || status=$?
    pid=
fi
check "File > Exit ends the installed program with status 0" 0 "$status"

finish
