#!/bin/bash
# CPU time and wake-ups of the idle program against a bare wxWidgets frame,
# both running side by side under one private Xvfb server: after a settling
# time, the run time and the context switches of all their threads are read
# from /proc at the start and the end of the measured interval. Prints per
# round and as min / median / max, with the wake-ups of the program's
# user-interface thread apart.
#   tools/idle_cpu.sh [--polling-document PERIOD_MS] [seconds (30)] [rounds (1)] [build folder (build)]
# Without a document the program has none open. With --polling-document it
# opens a set of one G-family unit whose link polls a simulated unit
# (bench/idle_peer) every PERIOD_MS milliseconds at 9600 baud.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" != --inner ]; then exec "$here/with-xvfb.sh" "$0" --inner "$@"; fi
shift
period=
if [ "${1:-}" = --polling-document ]; then
    period=${2:?--polling-document needs a period in milliseconds}
    shift 2
fi
seconds=${1:-30}
rounds=${2:-1}
BUILD=$(cd "${3:-$here/../build}" && pwd)
settle=5
. "$here/measure_common.sh"

program=$(new_installation "$BUILD/zolvanta")
bare=$(new_installation "$BUILD/bench/bare_frame")
pids=()
peer=
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    if [ -n "$peer" ]; then exec 5>&-; wait "$peer" 2>/dev/null || true; fi
    rm -rf "$program" "$bare"
}
trap cleanup EXIT

# start_peer: a simulated unit of its own for one round (a serial line
# keeps its exclusive use from one program to the next) and the set file
# that goes to it; the set file is then the program's argument.
args=()
requests=0
start_peer() {
    set_file="$program/Měření.gsf"
    rm -f "$program/peer-in" "$program/peer-out"
    mkfifo "$program/peer-in"
    "$BUILD/bench/idle_peer" "$set_file" "$period" <"$program/peer-in" >"$program/peer-out" &
    peer=$!
    exec 5>"$program/peer-in"
    for _ in $(seq 100); do grep -q ready "$program/peer-out" 2>/dev/null && break; sleep 0.05; done
    grep -q ready "$program/peer-out" || { echo "the simulated unit did not start" >&2; exit 1; }
    args=("$set_file")
}
# stop_peer: ends the round's simulated unit and counts the requests it took.
stop_peer() {
    exec 5>&-
    wait "$peer" || true
    peer=
    requests=$((requests + $(awk '$1 == "requests" { print $2 }' "$program/peer-out")))
}

# sample PID: one line per thread, "<tid> <run time in ns> <context switches>".
sample() {
    local t v n
    for t in /proc/"$1"/task/*; do
        read -r v _ < "$t/schedstat" 2>/dev/null || continue
        n=$(awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { s += $2 } END { print s + 0 }' "$t/status" 2>/dev/null)
        echo "${t##*/} $v ${n:-0}"
    done
}

# delta BEFORE AFTER [TID]: "<ns> <switches>" that the threads present at
# both samples (or thread TID alone) used in between (a thread that ends in
# between takes its count along, which would make the sum go back).
delta() {
    awk -v only="${3:-}" 'NR == FNR { ns[$1] = $2; sw[$1] = $3; next }
         ($1 in ns) && (only == "" || $1 == only) { dns += $2 - ns[$1]; dsw += $3 - sw[$1] }
         END { printf "%d %d\n", dns, dsw }' <(echo "$1") <(echo "$2")
}

pcpu=() bcpu=() pwake=() bwake=() uwake=()
for round in $(seq "$rounds"); do
    if [ -n "$period" ]; then start_peer; fi
    start_in "$program" "${args[@]}"
    ppid=$!
    start_in "$bare"
    bpid=$!
    pids=("$ppid" "$bpid")
    sleep "$settle"
    p0=$(sample "$ppid")
    b0=$(sample "$bpid")
    sleep "$seconds"
    p1=$(sample "$ppid")
    read -r pns psw <<< "$(delta "$p0" "$p1")"
    read -r _ usw <<< "$(delta "$p0" "$p1" "$ppid")"
    read -r bns bsw <<< "$(delta "$b0" "$(sample "$bpid")")"
    # IDLE_THREADS=1: what each thread of the program used in the interval.
    if [ -n "${IDLE_THREADS:-}" ]; then
        for t in /proc/"$ppid"/task/*; do
            read -r tns tsw <<< "$(delta "$p0" "$p1" "${t##*/}")"
            printf '  %-16s %8.1f us/s %6.2f wake-ups/s\n' "$(cat "$t/comm")" \
                "$(awk -v d="$tns" -v s="$seconds" 'BEGIN { print d / s / 1000 }')" \
                "$(awk -v d="$tsw" -v s="$seconds" 'BEGIN { print d / s }')"
        done
    fi
    kill "$ppid" "$bpid" 2>/dev/null || true
    wait "$ppid" "$bpid" 2>/dev/null || true
    pids=()
    if [ -n "$period" ]; then stop_peer; fi
    pc=$(awk -v d="$pns" -v s="$seconds" 'BEGIN { printf "%.4f", d / (s * 1e7) }')
    bc=$(awk -v d="$bns" -v s="$seconds" 'BEGIN { printf "%.4f", d / (s * 1e7) }')
    pw=$(awk -v d="$psw" -v s="$seconds" 'BEGIN { printf "%.2f", d / s }')
    bw=$(awk -v d="$bsw" -v s="$seconds" 'BEGIN { printf "%.2f", d / s }')
    uw=$(awk -v d="$usw" -v s="$seconds" 'BEGIN { printf "%.2f", d / s }')
    printf 'round %d: program %s %% of a core, %s wake-ups/s (user-interface thread %s); bare frame %s %%, %s wake-ups/s\n' \
        "$round" "$pc" "$pw" "$uw" "$bc" "$bw"
    pcpu+=("$pc") bcpu+=("$bc") pwake+=("$pw") bwake+=("$bw") uwake+=("$uw")
done
if [ -n "$period" ]; then
    echo "program with a set whose link polls every $period ms; the simulated units took $requests requests in all"
fi
echo "program    % of a core (min / median / max): $(min_median_max "${pcpu[@]}"), wake-ups/s: $(min_median_max "${pwake[@]}"), of the user-interface thread: $(min_median_max "${uwake[@]}")"
echo "bare frame % of a core (min / median / max): $(min_median_max "${bcpu[@]}"), wake-ups/s: $(min_median_max "${bwake[@]}")"
