# Shared by tools/startup_bench.sh and tools/idle_cpu.sh: program folders of
# their own (each with a home, a runtime folder and a settings file of
# default values, so that no instance of the machine is met and no notice
# waits for a click) and the minimum, median and maximum of a list.

# new_installation EXE: prints a fresh folder holding a copy of EXE as
# "program", with home/ and run/ beside it.
new_installation() {
    local dir
    dir=$(mktemp -d /tmp/zolvanta-measure.XXXXXX)
    mkdir -p "$dir/home" "$dir/run" "$dir/Data"
    chmod 700 "$dir/run"
    cp "$1" "$dir/program"
    cp "$BUILD/bench/settings_seed" "$dir/settings_seed"
    (cd "$dir" && ./settings_seed)
    echo "$dir"
}

# start_in DIR [ARGUMENT...]: runs DIR/program with the arguments in the
# background with its own home and runtime folders; prints nothing, leaves
# the pid in $!.
start_in() {
    local dir=$1
    shift
    HOME="$dir/home" XDG_RUNTIME_DIR="$dir/run" "$dir/program" "$@" >/dev/null 2>&1 &
}

# min_median_max VALUES...: "min / median / max" of the numbers.
min_median_max() {
    printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {
        m = (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2;
        printf "%.4g / %.4g / %.4g\n", v[1], m, v[NR] }'
}
