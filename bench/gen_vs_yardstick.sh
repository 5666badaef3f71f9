#!/bin/bash
# Generation of a 24x32 maze beside the plain C++ yardstick generators, measured in one run:
# ref_gen, ref_gen_fast (exact shortcuts in the start scan) and ref_gen_fast -r (with a
# lock-free rand: a floor) take turns with bench_generate, each repetition in the other
# order, and the medians of all repetitions are compared as ratios.
#
#   bench/gen_vs_yardstick.sh [BUILD_DIR [REPETITIONS]]     (defaults: build, 9)
#
# The yardsticks are built from ../shared/yardsticks beside the project, where that folder
# exists.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
reps=${2:-9}
case $build in /*) ;; *) build=$root/$build ;; esac
bench=$build/bench/bench_generate
yardsticks=$root/../shared/yardsticks

for y in ref_gen ref_gen_fast; do
    if [[ ! -f $yardsticks/$y.cpp ]]; then
        echo "gen_vs_yardstick: no yardstick at $yardsticks/$y.cpp" >&2
        exit 2
    fi
done
if [[ ! -x $bench ]]; then
    echo "gen_vs_yardstick: no benchmark at $bench (build it first: cmake --build $build)" >&2
    exit 2
fi
if ! [[ $reps =~ ^[1-9][0-9]*$ ]]; then
    echo "gen_vs_yardstick: repetitions must be a positive whole number, not '$reps'" >&2
    exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -O2 -o "$work/ref_gen" "$yardsticks/ref_gen.cpp"
g++ -O2 -o "$work/ref_gen_fast" "$yardsticks/ref_gen_fast.cpp"

# One repetition of each: microseconds per maze, one "name value" line each.
run_yardstick() {
    "$work/ref_gen" 2000 1 | sed -n 's/.*per_maze_us=\([0-9.]*\).*/ref_gen \1/p'
    "$work/ref_gen_fast" 2000 1 | sed -n 's/.*per_maze_us=\([0-9.]*\).*/ref_gen_fast \1/p'
    "$work/ref_gen_fast" -r 2000 1 | sed -n 's/.*per_maze_us=\([0-9.]*\).*/ref_gen_fast_r \1/p'
}
run_bench() {
    "$bench" --benchmark_filter='^BM_(Generate|GeneratePlainScan|RandBaseline)/8$' \
        --benchmark_min_time=0.5 --benchmark_format=csv 2>/dev/null |
        awk -F, '$1 ~ /^"BM_/ { gsub(/"/, "", $1); sub(/\/8$/, "", $1); print $1, $3 }'
}

for ((i = 1; i <= reps; ++i)); do
    if ((i % 2)); then
        run_yardstick
        run_bench
    else
        run_bench
        run_yardstick
    fi
done >"$work/times"

# The median of one name's times, then its lowest and highest.
median() {
    awk -v n="$1" '$1 == n { print $2 }' "$work/times" | sort -g | awk '{ v[NR] = $1 } END {
        if (NR == 0) exit 1
        print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[1], v[NR] }'
}
for name in ref_gen ref_gen_fast ref_gen_fast_r BM_Generate BM_GeneratePlainScan BM_RandBaseline; do
    if ! m=$(median $name); then
        echo "gen_vs_yardstick: no time for $name" >&2
        exit 1
    fi
    read -r "med_$name" "low_$name" "high_$name" <<<"$m"
done

printf '24x32 generation, medians of %d interleaved repetitions (microseconds per maze)\n' "$reps"
printf '  %-36s %9s %9s %9s\n' "" median lowest highest
for row in "ref_gen:ref_gen (yardstick)" "ref_gen_fast:ref_gen_fast (yardstick)" \
    "ref_gen_fast_r:ref_gen_fast -r (lock-free rand)" "BM_Generate:BM_Generate (Tressaline)" \
    "BM_GeneratePlainScan:BM_GeneratePlainScan (plain scan)" \
    "BM_RandBaseline:BM_RandBaseline (random draws only)"; do
    name=${row%%:*}
    med=med_$name low=low_$name high=high_$name
    printf '  %-36s %9.1f %9.1f %9.1f\n' "${row#*:}" "${!med}" "${!low}" "${!high}"
done
awk -v y="$med_ref_gen" -v f="$med_ref_gen_fast" -v fr="$med_ref_gen_fast_r" -v g="$med_BM_Generate" -v p="$med_BM_GeneratePlainScan" \
    -v r="$med_BM_RandBaseline" 'BEGIN {
    printf "ratio BM_Generate / ref_gen:              %.3f\n", g / y
    printf "ratio BM_Generate / ref_gen_fast:         %.3f\n", g / f
    printf "ratio BM_Generate / ref_gen_fast -r:      %.3f\n", g / fr
    printf "ratio BM_GeneratePlainScan / ref_gen:     %.3f\n", p / y
    printf "ratio BM_Generate / BM_GeneratePlainScan: %.3f\n", g / p
    printf "ratio BM_Generate / BM_RandBaseline:      %.3f\n", g / r
}'
