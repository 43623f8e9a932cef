#!/bin/bash
# Builds the fuzz targets with clang (build-fuzz/) and runs them.
#   tools/fuzz.sh once              each target over its corpus once
#   tools/fuzz.sh run [seconds] [name...]
#                                   each (or each named) target for the given
#                                   time (default 600 s); what it finds new
#                                   joins its corpus, and an input that makes
#                                   it fail is kept in fuzz/crashes/<name>/
set -euo pipefail
cd "$(dirname "$0")/.."

CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOLVANTA_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzz_targets

targets() {
    for f in build-fuzz/fuzz/*_fuzz; do basename "$f" _fuzz; done
}

# Runs a target; those whose documents need a display get an Xvfb server of
# their own.
fuzz() {
    local name=$1
    shift
    case "$name" in
        net_handlers) tools/with-xvfb.sh "build-fuzz/fuzz/${name}_fuzz" "$@" ;;
        *) "build-fuzz/fuzz/${name}_fuzz" "$@" ;;
    esac
}

case "${1:-}" in
    once)
        for name in $(targets); do
            echo "== $name"
            fuzz "$name" -runs=0 "fuzz/corpus/$name"
        done
        ;;
    run)
        seconds=${2:-600}
        shift $(( $# >= 2 ? 2 : 1 ))
        names=("$@")
        [ ${#names[@]} -gt 0 ] || mapfile -t names < <(targets)
        for name in "${names[@]}"; do
            mkdir -p "fuzz/crashes/$name"
            echo "== $name for ${seconds} s"
            fuzz "$name" -max_total_time="$seconds" -print_final_stats=1 \
                -artifact_prefix="fuzz/crashes/$name/" "fuzz/corpus/$name"
        done
        ;;
    *)
        echo "usage: tools/fuzz.sh once | run [seconds] [name...]" >&2
        exit 2
        ;;
esac
