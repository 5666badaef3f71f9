#!/usr/bin/env bash
# Builds the option fuzzer with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# into WORK_DIR and runs it for a bounded time: SECONDS, or TRESSALINE_FUZZ_SECONDS when that
# is set. New inputs go to WORK_DIR/corpus, which later runs start from; the seed corpus
# beside this script is read as well. A crash or a broken rule leaves its input in WORK_DIR
# (crash-*) and fails. A missing clang or libFuzzer fails too: the run is part of the tests.
#
# The parser is built with the project's toolkit-free sources that it uses: LIBRARY_SOURCE
# files are compiled into an archive, from which the link takes what the parser needs.
#
#   tests/fuzz/run_fuzz.sh SOURCE_DIR WORK_DIR [SECONDS [LIBRARY_SOURCE...]]
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 SOURCE_DIR WORK_DIR [SECONDS [LIBRARY_SOURCE...]]" >&2
    exit 2
fi
src=$(cd "$1" && pwd)
work=$2
seconds=${TRESSALINE_FUZZ_SECONDS:-${3:-60}}
shift $(($# < 3 ? $# : 3))
library_sources=("$@")
cxx=${TRESSALINE_FUZZ_CXX:-clang++}
if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
    echo "fuzz: TRESSALINE_FUZZ_SECONDS must be a whole number of seconds, not '$seconds'" >&2
    exit 2
fi
if ! command -v "$cxx" >/dev/null; then
    echo "fuzz: $cxx not found: install the Debian packages clang and libclang-rt-14-dev" >&2
    exit 1
fi

mkdir -p "$work/corpus" "$work/obj"
work=$(cd "$work" && pwd)
target=$work/fuzz_render_options
flags=(-std=c++20 -O1 -g -Wall -Wextra -Wpedantic -fno-omit-frame-pointer
       -fsanitize=address,undefined -fno-sanitize-recover=all -I"$src")
cannot_build() {
    echo "fuzz: cannot build the fuzzer with $cxx -fsanitize=fuzzer" \
         "(libFuzzer comes with the Debian package libclang-rt-14-dev)" >&2
    exit 1
}
# Every object in parallel; each compiler's status is collected.
rm -f "$work"/obj/*.o "$work/libsources.a"
pids=() objects=()
for source in "$src/tests/fuzz/fuzz_render_options.cpp" "$src/tools/render/RenderOptions.cpp" \
              "${library_sources[@]}"; do
    object=$work/obj/$(echo "${source#"$src"/}" | tr '/' '_').o
    [[ " ${objects[*]} " == *" $object "* ]] && continue
    # Warnings stop the build of the fuzzer and the parser, not of the libraries.
    werror=()
    [ ${#objects[@]} -lt 2 ] && werror=(-Werror)
    objects+=("$object")
    "$cxx" "${flags[@]}" "${werror[@]}" -fsanitize=fuzzer-no-link -c "$source" -o "$object" &
    pids+=($!)
done
for pid in "${pids[@]}"; do
    wait "$pid" || cannot_build
done
archive=()
if [ ${#objects[@]} -gt 2 ]; then
    ar rcs "$work/libsources.a" "${objects[@]:2}" || cannot_build
    archive=("$work/libsources.a")
fi
"$cxx" "${flags[@]}" -fsanitize=fuzzer "${objects[@]:0:2}" "${archive[@]}" -o "$target.new" ||
    cannot_build
mv "$target.new" "$target"

log=$work/last-run.log
echo "fuzz: $seconds s, corpus $work/corpus and $src/tests/fuzz/corpus"
status=0
# libFuzzer stops itself after max_total_time; timeout only guards against a hung run.
timeout --kill-after=30 $((seconds + 300)) "$target" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=512 \
    -dict="$src/tests/fuzz/options.dict" -artifact_prefix="$work/" -print_final_stats=1 \
    "$work/corpus" "$src/tests/fuzz/corpus" >"$log" 2>&1 || status=$?
tail -n 40 "$log"
if [ $status -ne 0 ]; then
    echo "fuzz: the fuzzer failed (status $status); the input is in $work/crash-* or $work/timeout-*" >&2
    exit 1
fi
runs=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$log" | tail -n 1)
if [ -z "$runs" ] || [ "$runs" -lt 1000 ]; then
    echo "fuzz: the fuzzer ran ${runs:-no} inputs, fewer than 1000" >&2
    exit 1
fi
echo "fuzz: $runs inputs, $(ls "$work/corpus" | wc -l) in the corpus"
