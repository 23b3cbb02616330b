#!/usr/bin/env bash
# Starts the real program again and again under one window manager, presses Start each time and
# checks that the screen is covered: the window mapped, over the whole screen, in the full-screen
# state where the window manager knows it, and nothing lit on the screen but the guide.
#
#   start_covers_screen.sh PROGRAM WINDOW_MANAGER STARTS
set -euo pipefail

program=$1
wm=$2
starts=$3
screen_w=640
screen_h=480
source "$(dirname "${BASH_SOURCE[0]}")/x11_session.sh"
start_x_server "${screen_w}x${screen_h}"
start_window_manager "$wm"
export QT_QPA_PLATFORM=xcb
cp "$program" "$work/wexmoor"

# Empty when the window covers the screen as it should, else what is wrong.
coverage_fault() {
    local window=$1 x y w h
    xwininfo -id "$window" | grep -q 'Map State: IsViewable' || { echo "not mapped"; return; }
    read -r x y w h < <(client_geometry "$window")
    [[ "$x $y $w $h" == "0 0 $screen_w $screen_h" ]] || { echo "at $x,$y ${w}x${h}"; return; }
    if [[ $wm != none ]]; then
        xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN ||
            { echo "not in the full-screen state"; return; }
    fi
    read -r w h x y < <(shot now && lit_box now)
    ((w == 249 && h == 193 && y == 0)) || echo "lit ${w}x${h} at $x,$y"
}

failures=0
for run in $(seq "$starts"); do
    "$work/wexmoor" </dev/null >"$work/program.log" 2>&1 &
    pid=$!
    window=$(wait_for_window Wexmoor) ||
        fail "start $run: no window appeared"
    press_start "$window" || fail "start $run: Start never took"
    # The window manager has a moment to finish; the screen must then be covered and stay so.
    fault=unsettled
    for _ in $(seq 1200); do
        fault=$(coverage_fault "$window")
        [[ -z $fault ]] && break
        sleep 0.05
    done
    if [[ -z $fault ]]; then
        sleep 0.2
        fault=$(coverage_fault "$window")
    fi
    if [[ -n $fault ]]; then
        failures=$((failures + 1))
        echo "start $run: $fault"
    fi
    kill "$pid"
    wait "$pid" 2>/dev/null || true
done
echo "$wm: $((starts - failures)) of $starts starts covered the screen"
((failures == 0)) || fail "$failures starts left the screen uncovered under $wm"
echo PASS
