#!/usr/bin/env bash
# Runs the real program to the end of a run under a window manager with a panel along the bottom
# of the screen: icewm's own task bar, or, under openbox, a dock window of the test's own that
# claims the strip with a strut. The run must use the whole screen, not the work area the panel
# leaves: the guide sweeps its last row across the panel's strip, and when the run has ended the
# window still covers the screen, panel included, with nothing lit but the guide at the corner.
#
#   run_ends_under_a_panel.sh PROGRAM WINDOW_MANAGER
set -euo pipefail

program=$1
wm=$2
# Rows at tops 0, 193, 386 and 579: the last one lies in the panel's strip, where a run kept to
# the work area (at most 574 high) would never go.
screen_w=640
screen_h=600
last_row=579
panel_h=30
source "$(dirname "${BASH_SOURCE[0]}")/x11_session.sh"
start_x_server "${screen_w}x${screen_h}"
start_window_manager "$wm"
export QT_QPA_PLATFORM=xcb

work_area() { xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= //p' | tr -d ',' | cut -d' ' -f1-4; }

case $wm in
icewm) ;;
openbox)
    # A window is taken as a dock when it is mapped, so its type is set while it is unmapped.
    xmessage -geometry "${screen_w}x${panel_h}+0+$((screen_h - panel_h))" -title wexmoor-test-panel \
        panel </dev/null >"$work/panel.log" 2>&1 &
    pids+=($!)
    panel=$(wait_for_window wexmoor-test-panel) || fail "the panel did not appear"
    xdotool windowunmap --sync "$panel"
    xprop -id "$panel" -f _NET_WM_WINDOW_TYPE 32a -set _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_DOCK
    xprop -id "$panel" -f _NET_WM_STRUT 32c -set _NET_WM_STRUT "0, 0, 0, $panel_h"
    xprop -id "$panel" -f _NET_WM_STRUT_PARTIAL 32c -set _NET_WM_STRUT_PARTIAL \
        "0, 0, 0, $panel_h, 0, 0, 0, 0, 0, 0, 0, $((screen_w - 1))"
    xdotool windowmap "$panel"
    ;;
*) fail "no panel for window manager $wm" ;;
esac
for _ in $(seq 100); do
    [[ $(work_area) != "0 0 $screen_w $screen_h" && -n $(work_area) ]] && break
    sleep 0.1
done
# A run kept to the work area sweeps a row only where its top is at most 2 above the bottom.
read -r _ _ _ area_h < <(work_area)
[[ -n ${area_h:-} ]] && ((last_row > area_h - 2)) ||
    fail "the work area ($(work_area)) leaves the last row to a run kept to it"
echo "work area: $(work_area)"

mkdir "$work/app"
cp "$program" "$work/app/wexmoor"
printf '[Wexmoor]\r\nSpeed=30\r\n' >"$work/app/wexmoor.INI"
"$work/app/wexmoor" </dev/null >"$work/program.log" 2>&1 &
pids+=($!)
window=$(wait_for_window Wexmoor) || fail "no window appeared"
press_start "$window" || fail "Start never took"

# The guide on its last row, over the panel's strip, cut off by the bottom of the screen; then
# back at the corner, where it rests.
seen_last_row=
moved=
for _ in $(seq 1200); do
    shot run
    read -r w h x y < <(lit_box run)
    if ((w == 249 && y == last_row && h == screen_h - last_row)); then
        seen_last_row=1
    elif ((w == 249 && h == 193 && x == 0 && y == 0)); then
        # Back at the corner once it has left it: the run has ended.
        [[ -n $moved ]] && break
    else
        moved=1
    fi
    sleep 0.05
done
[[ -n $seen_last_row ]] || fail "the guide never swept the row at $last_row, in the panel's strip"
sleep 0.5
shot ended
read -r w h x y < <(lit_box ended)
((w == 249 && h == 193 && x == 0 && y == 0)) || fail "after the run lit ${w}x${h} at $x,$y"
read -r x y w h < <(client_geometry "$window")
[[ "$x $y $w $h" == "0 0 $screen_w $screen_h" ]] || fail "after the run the window is at $x,$y ${w}x${h}"
xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN ||
    fail "after the run the window is not in the full-screen state"
echo "$wm: the run swept the row at $last_row over the panel and ended on the whole screen"
echo PASS
