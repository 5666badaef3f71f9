#!/usr/bin/env bash
# Builds Tressaline and starts it, or builds and runs all tests. Installs what is missing
# (Debian 12 packages) first. Compiler warnings are errors in these builds.
#
#   ./build.sh run [args...]     build both programs, then start the desktop program
#   ./build.sh test              build, then run every test
#   ./build.sh test --asan       the same in an AddressSanitizer + UndefinedBehaviorSanitizer build
#   ./build.sh test --release    the same in a Release build (build-release/)
#   ./build.sh test --debug      the same in a Debug build (build-debug/)
#   ./build.sh package           build, then make the Debian package build/tressaline_*.deb
#   ./build.sh bench             build, then run the benchmarks
#   ./build.sh web [--port N]    build the web page into build-web/site/ and serve it at
#                                http://127.0.0.1:8080/ (or port N) until stopped
#   ./build.sh web --build       only build it
set -euo pipefail
cd "$(dirname "$0")"

# Real package names, not virtual ones: dpkg-query finds only those installed.
packages=(cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev
          qt6-base-dev qt6-svg-dev libgl-dev libdeflate-dev
          xvfb xauth poppler-utils librsvg2-bin xdotool x11-utils imagemagick openbox wmctrl
          clang libclang-rt-14-dev
          desktop-file-utils appstream dpkg-dev file man-db groff-base lintian
          cups-daemon cups-client libcups2-dev)

# The web page: Debian's emscripten builds it, node serves it and drives the tests, which
# run in Debian's chromium. npm comes with some builds of nodejs (which then conflict with
# Debian's npm package); it is installed only where it is missing.
web_packages=(emscripten nodejs chromium)
command -v npm >/dev/null 2>&1 || web_packages+=(npm)

install_missing() {
    local missing=()
    for p in "${packages[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    # While another package manager holds the dpkg lock, apt-get waits for it (up to ten
    # minutes) instead of failing at once. apt-get has no such wait for the lock of the
    # package lists that "update" takes: that is tried again every five seconds while the
    # error names that lock (the path stands in the message in every language).
    local wait=(-o DPkg::Lock::Timeout=600) err attempt status
    err=$(mktemp)
    for attempt in $(seq 120); do
        status=0
        "${sudo[@]}" apt-get "${wait[@]}" update 2>"$err" || status=$?
        cat "$err" >&2
        [ "$status" -eq 0 ] && break
        if [ "$attempt" -eq 120 ] || ! grep -q 'lists/lock' "$err"; then
            rm -f "$err"
            return "$status"
        fi
        echo "Waiting for the package lists' lock..." >&2
        sleep 5
    done
    rm -f "$err"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get "${wait[@]}" install -y --no-install-recommends "${missing[@]}"
}

# The web page's build (cmake/WebAssembly.cmake), into build-web/site/.
build_web() {
    export NODE_PATH=/usr/share/nodejs
    cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/WebAssembly.cmake \
        -DCMAKE_BUILD_TYPE=Release -DTRESSALINE_WERROR=ON >/dev/null
    cmake --build build-web --target site -j"$(nproc)"
}

# The page's tests in headless chromium, with the native renderer of build/ to compare with.
test_web() {
    (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
    # One test file at a time, each with its own browser (older nodes run them in turn
    # anyway and know no --test-concurrency).
    local one=()
    node --test-concurrency=1 --version >/dev/null 2>&1 && one=(--test-concurrency=1)
    TRESSALINE_SITE="$PWD/build-web/site" \
        TRESSALINE_RENDER="$PWD/build/tools/render/tressaline-render" \
        node --test "${one[@]}" tests/web/
}

configure_and_build() {  # configure_and_build DIR "TARGET..." [CMAKE OPTIONS...]
    local dir=$1 targets
    read -r -a targets <<<"$2"
    shift 2
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRESSALINE_WERROR=ON "$@" >/dev/null
    cmake --build "$dir" --target "${targets[@]}" -j"$(nproc)"
}

cmd=${1:-}
[ $# -gt 0 ] && shift
case "$cmd" in
    run)
        install_missing
        configure_and_build build "tressaline tressaline-render"
        exec ./build/tressaline "$@"
        ;;
    test)
        if [ -z "${1:-}" ]; then install_missing "${web_packages[@]}"; else install_missing; fi
        case "${1:-}" in
            --asan)
                configure_and_build build-asan all -DTRESSALINE_SANITIZE=ON -DTRESSALINE_BENCH=OFF
                # Leak checking stays on for our code; the toolkit's one-time font caches are
                # suppressed in tests/lsan.supp.
                export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
                export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
                export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
                ctest --test-dir build-asan --output-on-failure -j"$(nproc)"
                ;;
            --release | --debug)
                build_type=Release
                [ "$1" = --debug ] && build_type=Debug
                dir=build-${1#--}
                configure_and_build "$dir" all -DCMAKE_BUILD_TYPE=$build_type -DTRESSALINE_BENCH=OFF
                ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"
                ;;
            "")
                configure_and_build build all
                ctest --test-dir build --output-on-failure -j"$(nproc)"
                build_web
                test_web
                ;;
            *)
                echo "usage: $0 test [--asan | --release | --debug]" >&2
                exit 2
                ;;
        esac
        ;;
    package)
        install_missing
        configure_and_build build all
        (cd build && cpack -G DEB)
        ls build/tressaline_*.deb
        ;;
    bench)
        install_missing
        configure_and_build build all
        for b in build/bench/bench_*; do [ -x "$b" ] && "$b"; done
        ;;
    web)
        port=8080
        serve=1
        while [ $# -gt 0 ]; do
            case "$1" in
                --build) serve=0 ;;
                --port)
                    [ $# -ge 2 ] && [[ "$2" =~ ^[0-9]+$ ]] || { echo "usage: $0 web [--build] [--port N]" >&2; exit 2; }
                    port=$2
                    shift
                    ;;
                *) echo "usage: $0 web [--build] [--port N]" >&2; exit 2 ;;
            esac
            shift
        done
        install_missing "${web_packages[@]}"
        build_web
        echo "The site is in build-web/site/ (index.html at its root)."
        if [ "$serve" -eq 1 ]; then
            exec node tests/web/serve.mjs build-web/site --port "$port"
        fi
        ;;
    *)
        echo "usage: $0 run [args...] | test [--asan | --release | --debug] | package | bench | web [--build] [--port N]" >&2
        exit 2
        ;;
esac
