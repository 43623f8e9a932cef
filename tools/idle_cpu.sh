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

# sample PID: one line per thread, "<tid> <run time in ns> <context switches>".
sample() {
    local t v n
    for t in /proc/"$1"/task/*; do
        read -r v _ < "$t/schedstat" 2>/dev/null || continue
        n=$(awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { s += $2 } END { print s + 0 }' "$t/status" 2>/dev/null)
        echo "${t##*/} $v ${n:-0}"
    done
}

# delta BEFORE AFTER: "<ns> <switches>" that the threads present at both
# samples used in between (a thread that ends in between takes its count
# along, which would make the sum go back).
delta() {
    awk 'NR == FNR { ns[$1] = $2; sw[$1] = $3; next }
         ($1 in ns) { dns += $2 - ns[$1]; dsw += $3 - sw[$1] }
         END { printf "%d %d\n", dns, dsw }' <(echo "$1") <(echo "$2")
}

pcpu=() bcpu=() pwake=() bwake=()
for round in $(seq "$rounds"); do
    start_in "$program"
    ppid=$!
    start_in "$bare"
    bpid=$!
    pids=("$ppid" "$bpid")
    sleep "$settle"
    p0=$(sample "$ppid")
    b0=$(sample "$bpid")
    sleep "$seconds"
    read -r pns psw <<< "$(delta "$p0" "$(sample "$ppid")")"
    read -r bns bsw <<< "$(delta "$b0" "$(sample "$bpid")")"
    if [ -n "${IDLE_THREADS:-}" ]; then
        for t in /proc/"$ppid"/task/*; do echo "  $(cat "$t/comm"): $(grep ctxt "$t/status" | tr '\n' ' ')"; done
    fi
    kill "$ppid" "$bpid" 2>/dev/null || true
    wait "$ppid" "$bpid" 2>/dev/null || true
    pids=()
    pc=$(awk -v d="$pns" -v s="$seconds" 'BEGIN { printf "%.4f", d / (s * 1e7) }')
    bc=$(awk -v d="$bns" -v s="$seconds" 'BEGIN { printf "%.4f", d / (s * 1e7) }')
    pw=$(awk -v d="$psw" -v s="$seconds" 'BEGIN { printf "%.2f", d / s }')
    bw=$(awk -v d="$bsw" -v s="$seconds" 'BEGIN { printf "%.2f", d / s }')
    printf 'round %d: program %s %% of a core, %s wake-ups/s; bare frame %s %%, %s wake-ups/s\n' \
        "$round" "$pc" "$pw" "$bc" "$bw"
    pcpu+=("$pc") bcpu+=("$bc") pwake+=("$pw") bwake+=("$bw")
done
echo "program    % of a core (min / median / max): $(min_median_max "${pcpu[@]}"), wake-ups/s: $(min_median_max "${pwake[@]}")"
echo "bare frame % of a core (min / median / max): $(min_median_max "${bcpu[@]}"), wake-ups/s: $(min_median_max "${bwake[@]}")"
