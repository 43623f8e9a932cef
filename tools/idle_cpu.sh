#!/bin/bash
# CPU time and wake-ups of the idle program (no document open) against a
# bare wxWidgets frame, both running side by side under one private Xvfb
# server: after a settling time, the run time and the context switches of all
# their threads are read from /proc at the start and the end of the
# measured interval. Prints per round and as min / median / max.
#   tools/idle_cpu.sh [seconds (30)] [rounds (1)] [build folder (build)]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" != --inner ]; then exec "$here/with-xvfb.sh" "$0" --inner "$@"; fi
shift
seconds=${1:-30}
rounds=${2:-1}
BUILD=$(cd "${3:-$here/../build}" && pwd)
settle=5
. "$here/measure_common.sh"

program=$(new_installation "$BUILD/zolvanta")
bare=$(new_installation "$BUILD/bench/bare_frame")
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    rm -rf "$program" "$bare"
}
trap cleanup EXIT

# usage PID: "<run time in ns> <context switches>" summed over its threads.
usage() {
    local ns=0 sw=0 t v n
    for t in /proc/"$1"/task/*; do
        read -r v _ < "$t/schedstat" || continue
        ns=$((ns + v))
        n=$(awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { s += $2 } END { print s + 0 }' "$t/status")
        sw=$((sw + n))
    done
    echo "$ns $sw"
}

pcpu=() bcpu=() pwake=() bwake=()
for round in $(seq "$rounds"); do
    start_in "$program"
    ppid=$!
    start_in "$bare"
    bpid=$!
    pids=("$ppid" "$bpid")
    sleep "$settle"
    read -r pns0 psw0 <<< "$(usage "$ppid")"
    read -r bns0 bsw0 <<< "$(usage "$bpid")"
    sleep "$seconds"
    read -r pns1 psw1 <<< "$(usage "$ppid")"
    read -r bns1 bsw1 <<< "$(usage "$bpid")"
    kill "$ppid" "$bpid" 2>/dev/null || true
    wait "$ppid" "$bpid" 2>/dev/null || true
    pids=()
    pc=$(awk -v a="$pns0" -v b="$pns1" -v s="$seconds" 'BEGIN { printf "%.4f", (b - a) / (s * 1e7) }')
    bc=$(awk -v a="$bns0" -v b="$bns1" -v s="$seconds" 'BEGIN { printf "%.4f", (b - a) / (s * 1e7) }')
    pw=$(awk -v a="$psw0" -v b="$psw1" -v s="$seconds" 'BEGIN { printf "%.2f", (b - a) / s }')
    bw=$(awk -v a="$bsw0" -v b="$bsw1" -v s="$seconds" 'BEGIN { printf "%.2f", (b - a) / s }')
    printf 'round %d: program %s %% of a core, %s wake-ups/s; bare frame %s %%, %s wake-ups/s\n' \
        "$round" "$pc" "$pw" "$bc" "$bw"
    pcpu+=("$pc") bcpu+=("$bc") pwake+=("$pw") bwake+=("$bw")
done
echo "program    % of a core (min / median / max): $(min_median_max "${pcpu[@]}"), wake-ups/s: $(min_median_max "${pwake[@]}")"
echo "bare frame % of a core (min / median / max): $(min_median_max "${bcpu[@]}"), wake-ups/s: $(min_median_max "${bwake[@]}")"
