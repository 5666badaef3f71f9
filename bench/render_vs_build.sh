#!/usr/bin/env bash
# Times two builds of tressaline-render writing the same file, as whole processes,
# interleaved, and prints each one's median time and file size and their ratios (the
# second against the first). Use it to weigh a change against the commit before it:
#
#   git worktree add /tmp/before HEAD~1 && cmake -S /tmp/before -B /tmp/before/build &&
#     cmake --build /tmp/before/build --target tressaline-render
#   bench/render_vs_build.sh /tmp/before/build/tools/render/tressaline-render \
#       build/tools/render/tressaline-render 7 --size 24x32 --count 20 --solution -o x.pdf
#
# The options after the number of rounds are the renderer's; the last one names the output,
# whose extension is kept. SOURCE_DATE_EPOCH is set, so that equal PDFs are equal files.
set -euo pipefail
[ $# -ge 5 ] || { sed -n '2,12p' "$0" >&2; exit 2; }
before=$1 after=$2 rounds=$3
shift 3
args=("$@")
out=${args[-1]}
unset 'args[-1]'
[ "${args[-1]}" = -o ] && unset 'args[-1]'
for tool in "$before" "$after"; do
    [ -x "$tool" ] || { echo "no $tool: build it first" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ext=${out##*.}
export SOURCE_DATE_EPOCH=1700000000

now() { date +%s%N; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
for ((i = 0; i < rounds; i++)); do
    t0=$(now); "$before" "${args[@]}" -o "$work/before.$ext" 2>/dev/null; t1=$(now)
    "$after" "${args[@]}" -o "$work/after.$ext" 2>/dev/null; t2=$(now)
    echo "$((t1 - t0)) $((t2 - t1))"
done >"$work/times"
a=$(cut -d' ' -f1 "$work/times" | median)
b=$(cut -d' ' -f2 "$work/times" | median)
sa=$(stat -c %s "$work/before.$ext")
sb=$(stat -c %s "$work/after.$ext")
awk -v a="$a" -v b="$b" -v sa="$sa" -v sb="$sb" -v n="$rounds" 'BEGIN {
    printf "before: %.1f ms, %d bytes\nafter:  %.1f ms, %d bytes\n", a / 1e6, sa, b / 1e6, sb
    printf "ratio (after / before, medians of %d interleaved runs): time %.3f, size %.3f\n",
           n, b / a, sb / sa
}'
