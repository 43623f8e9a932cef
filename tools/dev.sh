#!/bin/bash
# Installs what the project needs, builds it, and then runs the program
# (`tools/dev.sh run`) or every test (`tools/dev.sh test`).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev libwxgtk3.2-dev libssl-dev
          wx3.2-i18n locales fonts-dejavu-core xvfb xauth xdotool libcairo2-dev clang)

install_packages() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    if [ ${#missing[@]} -gt 0 ]; then
        $sudo apt-get update -q
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
    fi
    # The Czech locale lets GTK's own dialogs speak Czech; the program works without it.
    if ! locale -a 2>/dev/null | grep -qi '^cs_CZ\.utf-\?8$'; then
        $sudo sed -i 's/^# *cs_CZ.UTF-8 UTF-8/cs_CZ.UTF-8 UTF-8/' /etc/locale.gen || true
        grep -q '^cs_CZ.UTF-8 UTF-8' /etc/locale.gen || echo 'cs_CZ.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
        $sudo locale-gen >/dev/null || true
    fi
}

build() {
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j "$(nproc)"
}

# The program and every test built with sanitizers ("address" or "thread")
# in a folder of their own, and the suite run there. System libraries' own
# leaks and races are suppressed by name (tools/sanitizers/).
sanitized_test() {
    local kind=$1 dir=build-$1
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOLVANTA_SANITIZE="$kind" >/dev/null
    cmake --build "$dir" -j "$(nproc)"
    local supp
    supp=$(pwd)/tools/sanitizers
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
    export TSAN_OPTIONS="suppressions=$supp/tsan.supp:halt_on_error=1:second_deadlock_stack=1"
    ctest --test-dir "$dir" -j "$(nproc)" --output-on-failure --timeout 1200
}

case "${1:-}" in
    run)
        install_packages
        build
        exec build/zolvanta "${@:2}"
        ;;
    test)
        install_packages
        build
        # Protocol tests run against simulated units in real time; a test that
        # fails on a loaded machine is run once more on its own, and named, so
        # that the second run never hides it.
        if ! ctest --test-dir build -j "$(nproc)" --output-on-failure --timeout 600; then
            failed=$(sed 's/^[0-9]*://' build/Testing/Temporary/LastTestsFailed.log 2>/dev/null | tr '\n' ' ' || true)
            echo "Failed on their first run: ${failed}" >&2
            ctest --test-dir build --rerun-failed --output-on-failure --timeout 600
            echo "Passed only on their second run: ${failed}" >&2
        fi
        # The fuzz targets, each over its corpus once.
        tools/fuzz.sh once
        ;;
    test-asan)
        install_packages
        sanitized_test address
        ;;
    test-tsan)
        install_packages
        sanitized_test thread
        ;;
    build)
        build
        ;;
    *)
        echo "usage: tools/dev.sh run|test|test-asan|test-tsan|build" >&2
        exit 2
        ;;
esac
