#!/bin/bash
# Start-up time of the program against a bare wxWidgets frame: from the
# start of the process until its maximised main window is shown, both under
# the same private Xvfb server, in pairs of runs (the order changes from pair
# to pair). Prints each pair and the ratio program / bare frame as
# min / median / max. Both end by themselves once their window is shown
# (ZOLVANTA_END_WHEN_SHOWN).
#   tools/startup_bench.sh [pairs (10)] [build folder (build)]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" != --inner ]; then exec "$here/with-xvfb.sh" "$0" --inner "$@"; fi
shift
pairs=${1:-10}
BUILD=$(cd "${2:-$here/../build}" && pwd)
. "$here/measure_common.sh"

program=$(new_installation "$BUILD/zolvanta")
bare=$(new_installation "$BUILD/bench/bare_frame")
trap 'rm -rf "$program" "$bare"' EXIT

# run_once DIR: microseconds from start to end of one run.
run_once() {
    local t0 t1
    t0=$(date +%s%N)
    # A run that does not end by itself is ended after a minute.
    env HOME="$1/home" XDG_RUNTIME_DIR="$1/run" ZOLVANTA_END_WHEN_SHOWN=1 timeout -s KILL 60 "$1/program" \
        >/dev/null 2>&1 &
    local pid=$!
    wait "$pid" || true
    t1=$(date +%s%N)
    echo $(((t1 - t0) / 1000))
}

# One unmeasured run each: the files are in the page cache from then on.
run_once "$program" >/dev/null
run_once "$bare" >/dev/null
ratios=() progs=() bares=()
for i in $(seq "$pairs"); do
    if [ $((i % 2)) -eq 1 ]; then
        p=$(run_once "$program")
        b=$(run_once "$bare")
    else
        b=$(run_once "$bare")
        p=$(run_once "$program")
    fi
    r=$(awk -v p="$p" -v b="$b" 'BEGIN { printf "%.3f", p / b }')
    printf 'pair %2d: program %7.1f ms, bare frame %7.1f ms, ratio %s\n' "$i" \
        "$(awk -v v="$p" 'BEGIN{print v/1000}')" "$(awk -v v="$b" 'BEGIN{print v/1000}')" "$r"
    ratios+=("$r") progs+=("$(awk -v v="$p" 'BEGIN{print v/1000}')") bares+=("$(awk -v v="$b" 'BEGIN{print v/1000}')")
done
echo "program ms (min / median / max):    $(min_median_max "${progs[@]}")"
echo "bare frame ms (min / median / max): $(min_median_max "${bares[@]}")"
echo "start-up ratio (min / median / max): $(min_median_max "${ratios[@]}")"
