#!/usr/bin/env bash
# Builds Tressaline and starts it, or builds and runs all tests. Installs what is missing
# (Debian 12 packages) first.
#
#   ./build.sh run [args...]   build, then start the desktop program
#   ./build.sh test            build, then run every test
#   ./build.sh test --asan     the same in an AddressSanitizer + UndefinedBehaviorSanitizer build
#   ./build.sh bench           build, then run the benchmarks
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev
          qt6-base-dev libqt6svg6-dev libgl-dev libdeflate-dev
          xvfb xauth poppler-utils xdotool x11-utils imagemagick openbox wmctrl
          clang libclang-rt-14-dev)

install_missing() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

configure_and_build() {  # configure_and_build DIR TARGET [CMAKE OPTIONS...]
    local dir=$1 target=$2; shift 2
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$dir" --target "$target" -j"$(nproc)"
}

cmd=${1:-}
[ $# -gt 0 ] && shift
case "$cmd" in
    run)
        install_missing
        configure_and_build build tressaline
        exec ./build/tressaline "$@"
        ;;
    test)
        install_missing
        if [ "${1:-}" = "--asan" ]; then
            configure_and_build build-asan all -DTRESSALINE_SANITIZE=ON -DTRESSALINE_BENCH=OFF
            # Leak checking stays on for our code; the toolkit's one-time font caches are
            # suppressed in tests/lsan.supp.
            export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
            export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
            export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
            ctest --test-dir build-asan --output-on-failure -j"$(nproc)"
        else
            configure_and_build build all
            ctest --test-dir build --output-on-failure -j"$(nproc)"
        fi
        ;;
    bench)
        install_missing
        configure_and_build build all
        for b in build/bench/bench_*; do [ -x "$b" ] && "$b"; done
        ;;
    *)
        echo "usage: $0 run [args...] | test [--asan] | bench" >&2
        exit 2
        ;;
esac
