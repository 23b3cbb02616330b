# Sourced by the end-to-end scripts: a scratch folder, background processes ended on exit, and
# an X server of the script's own.

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Starts Xvfb with a screen of the given size on a free display and points DISPLAY at it. No
# -br: any pixel a program leaves uncovered shows the root window's grey weave, not black.
start_x_server() {
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" </dev/null \
        >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.05; done
    [[ -s "$work/display" ]] || fail "Xvfb did not start"
    export DISPLAY=":$(cat "$work/display")"
}

# Where a window's client area lies on the screen, as "X Y WIDTH HEIGHT". xwininfo's absolute
# position is the client area's; xdotool's counts a window manager's frame in twice.
client_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
        /^  Width/ { w = $2 } /^  Height/ { h = $2 } END { print x, y, w, h }'
}
