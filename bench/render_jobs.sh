#!/usr/bin/env bash
# Times tressaline-render on 1, 2, 4 and 8 worker threads (--jobs) writing the same files,
# as whole processes, interleaved, and prints each one's median time and its ratio to one
# worker; the files are checked to be the same for every number of workers.
#
#   bench/render_jobs.sh build/tools/render/tressaline-render 5 \
#       --size 24x32 --seed 1 --count 1000 --solution -o x.pdf
#   bench/render_jobs.sh build/tools/render/tressaline-render 5 \
#       --size 24x32 --seed 1 --count 1000 -o m.png
#
# The options after the number of rounds are the renderer's; the last one names the output,
# whose extension is kept. Give a seed, so that every run makes the same mazes.
# JOBS="1 2 4 8 15" sets the numbers of workers.
set -euo pipefail
[ $# -ge 4 ] || { sed -n '2,14p' "$0" >&2; exit 2; }
tool=$1 rounds=$2
shift 2
args=("$@")
out=${args[-1]}
unset 'args[-1]'
[ "${args[-1]}" = -o ] && unset 'args[-1]'
[ -x "$tool" ] || { echo "no $tool: build it first" >&2; exit 2; }
read -r -a jobs <<<"${JOBS:-1 2 4 8}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=$(basename "$out")
export SOURCE_DATE_EPOCH=1700000000

now() { date +%s%N; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
for ((i = 0; i < rounds; i++)); do
    line=
    for j in "${jobs[@]}"; do
        rm -rf "$work/$j" && mkdir "$work/$j"
        t0=$(now); "$tool" "${args[@]}" --jobs "$j" -o "$work/$j/$name" 2>/dev/null; t1=$(now)
        line+="$((t1 - t0)) "
    done
    echo "$line"
done >"$work/times"
for j in "${jobs[@]:1}"; do
    diff -r "$work/${jobs[0]}" "$work/$j" >/dev/null || { echo "--jobs $j wrote other files" >&2; exit 1; }
done
echo "nproc: $(nproc); $(ls "$work/${jobs[0]}" | wc -l) files, $(du -sb "$work/${jobs[0]}" | cut -f1) bytes, the same for every --jobs"
base=
for k in "${!jobs[@]}"; do
    m=$(cut -d' ' -f$((k + 1)) "$work/times" | median)
    [ -z "$base" ] && base=$m
    awk -v j="${jobs[$k]}" -v m="$m" -v b="$base" -v n="$rounds" 'BEGIN {
        printf "--jobs %-3s %8.1f ms   %.3f of --jobs 1 (median of %d interleaved rounds)\n", j, m / 1e6, m / b, n }'
done
