#!/usr/bin/env bash
# Times tressaline-render writing one 24x32 maze as a 640x480 PNG beside the cairo yardstick
# doing the same work (one maze, cell 20, its PNG), as whole processes, interleaved, and
# prints the medians and their ratio.
#
#   bench/render_vs_yardstick.sh [build/tools/render/tressaline-render] [rounds]
#
# The yardstick is built from ../shared/yardsticks (beside the project) when it is there;
# it needs libcairo2-dev and libpng-dev.
set -euo pipefail
cd "$(dirname "$0")/.."
tool=${1:-build/tools/render/tressaline-render}
rounds=${2:-41}
src=../shared/yardsticks/ref_render.cpp
[ -x "$tool" ] || { echo "no $tool: build it first" >&2; exit 2; }
[ -f "$src" ] || { echo "no yardstick at $src" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -O2 -o "$work/ref_render" "$src" $(pkg-config --cflags --libs cairo libpng)

now() { date +%s%N; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
for ((i = 0; i < rounds; i++)); do
    t0=$(now); "$tool" --size 24x32 --unit 2 --seed "$i" -o "$work/maze.png"; t1=$(now)
    "$work/ref_render" 1 "$work/ref.png" 20 >/dev/null; t2=$(now)
    echo "$((t1 - t0)) $((t2 - t1))"
done >"$work/times"
ours=$(cut -d' ' -f1 "$work/times" | median)
theirs=$(cut -d' ' -f2 "$work/times" | median)
awk -v a="$ours" -v b="$theirs" -v n="$rounds" 'BEGIN {
    printf "tressaline-render %.2f ms, ref_render %.2f ms (medians of %d interleaved rounds): ratio %.2f\n",
           a / 1e6, b / 1e6, n, a / b }'
