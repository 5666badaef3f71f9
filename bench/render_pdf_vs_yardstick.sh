#!/usr/bin/env bash
# Times tressaline-render writing a PDF of 24x32 mazes, one a page, beside the cairo
# yardstick writing as many pages of a maze of that size with cairo's PDF surface
# (bench/ref_render_pdf.cpp), as whole processes, interleaved, and prints the medians of
# the time per page and the bytes per page of each, and their ratios.
#
#   bench/render_pdf_vs_yardstick.sh [build/tools/render/tressaline-render] [rounds] [pages]
#       [renderer options...]
#
# The options after the number of pages go to tressaline-render (--jobs 1, say). The
# yardstick includes ../shared/yardsticks/ref_gen.cpp (beside the project) and needs
# libcairo2-dev.
set -euo pipefail
cd "$(dirname "$0")/.."
tool=${1:-build/tools/render/tressaline-render}
rounds=${2:-7}
pages=${3:-100}
shift $(($# < 3 ? $# : 3))
gen=../shared/yardsticks/ref_gen.cpp
[ -x "$tool" ] || { echo "no $tool: build it first" >&2; exit 2; }
[ -f "$gen" ] || { echo "no yardstick at $gen" >&2; exit 2; }
pkg-config --exists cairo || { echo "the yardstick needs libcairo2-dev" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -O2 -I "$(dirname "$gen")" -o "$work/ref_render_pdf" bench/ref_render_pdf.cpp \
    $(pkg-config --cflags --libs cairo)
export SOURCE_DATE_EPOCH=1700000000

now() { date +%s%N; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
for ((i = 0; i < rounds; i++)); do
    t0=$(now); "$tool" --size 24x32 --count "$pages" --seed "$((i * pages + 1))" "$@" \
        -o "$work/ours.pdf"; t1=$(now)
    "$work/ref_render_pdf" "$pages" "$work/ref.pdf" "$((i * pages + 1))" >/dev/null; t2=$(now)
    echo "$((t1 - t0)) $((t2 - t1)) $(stat -c %s "$work/ours.pdf") $(stat -c %s "$work/ref.pdf")"
done >"$work/times"
col() { cut -d' ' -f"$1" "$work/times" | median; }
awk -v a="$(col 1)" -v b="$(col 2)" -v sa="$(col 3)" -v sb="$(col 4)" -v n="$rounds" -v p="$pages" 'BEGIN {
    printf "tressaline-render: %.2f ms a page, %.0f bytes a page\n", a / 1e6 / p, sa / p
    printf "cairo yardstick:   %.2f ms a page, %.0f bytes a page\n", b / 1e6 / p, sb / p
    printf "ratio (ours / cairo, medians of %d interleaved rounds of %d pages): time %.2f, bytes %.2f\n",
           n, p, a / b, sa / sb }'
