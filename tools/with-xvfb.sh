#!/bin/bash
# Runs a command under a private Xvfb server of its own and ends the server
# afterwards, also when this script is killed.
set -u
work=$(mktemp -d /tmp/zolvanta-xvfb.XXXXXX)
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
cleanup() {
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP
# Ends the server too when this script dies without running its traps.
( while kill -0 $$ 2>/dev/null; do sleep 1; done; kill "$xvfb" 2>/dev/null ) >/dev/null 2>&1 &
for _ in $(seq 200); do
    if grep -q . "$work/display" 2>/dev/null; then break; fi
    if ! kill -0 "$xvfb" 2>/dev/null; then cat "$work/xvfb.log" >&2; exit 1; fi
    sleep 0.05
done
display=$(head -n1 "$work/display")
if [ -z "$display" ]; then echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; fi
export DISPLAY=":$display" GDK_BACKEND=x11 NO_AT_BRIDGE=1
"$@"
