#!/bin/bash
# Start-up time of the program against a bare wxWidgets frame: from the
# start of the process until its maximised main window is shown (the process
# is not waited for past that moment), both under
# the same private Xvfb server, in pairs of runs (the order changes from pair
# to pair). Prints each pair and the ratio program / bare frame as
# min / median / max. Beside them a frame with the main window's parts and
# nothing of the program (bench/furnished_frame) tells the program's own cost
# from that of its window parts. All end by themselves once their window is
# shown (ZOLVANTA_END_WHEN_SHOWN).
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
furnished=$(new_installation "$BUILD/bench/furnished_frame")
trap 'rm -rf "$program" "$bare" "$furnished"' EXIT

# run_once DIR: microseconds from the start of one run until its main
# window is shown (the moment the program writes, before it is torn down).
run_once() {
    local out
    out=$(mktemp /tmp/zolvanta-start.XXXXXX)
    # The start is taken in the process itself, just before it becomes the
    # program.
    (
        echo "start ${EPOCHREALTIME/./}" >"$out"
        HOME="$1/home" XDG_RUNTIME_DIR="$1/run" ZOLVANTA_END_WHEN_SHOWN=1 exec "$1/program" >>"$out" 2>/dev/null
    ) &
    local pid=$!
    # A run that does not end by itself is ended after a minute.
    (sleep 60 && kill -KILL "$pid" 2>/dev/null) >/dev/null 2>&1 &
    local guard=$!
    wait "$pid" || true
    kill "$guard" 2>/dev/null || true
    wait "$guard" 2>/dev/null || true
    local us
    us=$(awk '$1 == "start" { s = $2 } $1 == "shown" { e = $2 } END { if (s && e) print e - s }' "$out")
    rm -f "$out"
    if [ -z "$us" ]; then
        echo "a run of $1/program ended without showing its window" >&2
        exit 1
    fi
    echo "$us"
}

# One unmeasured run each: the files are in the page cache from then on.
run_once "$program" >/dev/null
run_once "$bare" >/dev/null
run_once "$furnished" >/dev/null
ms() { awk -v v="$1" 'BEGIN { print v / 1000 }'; }
ratios=() fratios=() progs=() bares=() furns=()
for i in $(seq "$pairs"); do
    if [ $((i % 2)) -eq 1 ]; then
        p=$(run_once "$program")
        b=$(run_once "$bare")
        f=$(run_once "$furnished")
    else
        f=$(run_once "$furnished")
        b=$(run_once "$bare")
        p=$(run_once "$program")
    fi
    r=$(awk -v p="$p" -v b="$b" 'BEGIN { printf "%.3f", p / b }')
    fr=$(awk -v p="$p" -v f="$f" 'BEGIN { printf "%.3f", p / f }')
    printf 'pair %2d: program %7.1f ms, bare frame %7.1f ms, ratio %s; furnished frame %7.1f ms, ratio %s\n' \
        "$i" "$(ms "$p")" "$(ms "$b")" "$r" "$(ms "$f")" "$fr"
    ratios+=("$r") fratios+=("$fr") progs+=("$(ms "$p")") bares+=("$(ms "$b")") furns+=("$(ms "$f")")
done
echo "program ms (min / median / max):         $(min_median_max "${progs[@]}")"
echo "bare frame ms (min / median / max):      $(min_median_max "${bares[@]}")"
echo "furnished frame ms (min / median / max): $(min_median_max "${furns[@]}")"
echo "start-up ratio (min / median / max): $(min_median_max "${ratios[@]}")"
echo "against the furnished frame (min / median / max): $(min_median_max "${fratios[@]}")"
