#!/usr/bin/env bash
# Runs the Windows program under wine and double-clicks Start, as many people do: the second
# click lands on the new run surface, belongs to the first and must not bring the panel back. A
# click after the double-click time does. Slow, so that the guide is nowhere near the second
# click.
#
#   windows_double_click_under_wine.sh PROGRAM.exe SHOTS_DIR
set -euo pipefail

program=$1
shots=$2
screen_w=1024
screen_h=768
source "$(dirname "${BASH_SOURCE[0]}")/wine_session.sh"
printf '[Wexmoor]\r\nSpeed=200\r\n' >"$settings"

start_program
sleep 1
read -r X Y WIDTH HEIGHT < <(client_geometry "$window")
echo "at rest: client ${WIDTH}x${HEIGHT} at $X,$Y"
start_x=$((X + 130))
start_y=$((Y + 20))
((start_x > 249 + 100)) || fail "Start lies where the guide will be"
until_after started xdotool mousemove "$start_x" "$start_y" click --repeat 2 --delay 60 1 ||
    fail "Start never took"
# Wine may drop a click that comes early: the double click counts only if both came.
sleep 1
shot after_double_click
read -r w h x y < <(lit_box after_double_click)
echo "after the double click: lit ${w}x${h} at $x,$y"
# The guide alone, still on its first row (a busy machine may take seconds for the screenshot).
((w == 249 && h == 193 && y == 0 && x <= screen_w - 249)) ||
    fail "after a double click on Start the lit area is ${w}x${h} at $x,$y, not the guide alone"

# A click of its own, later, brings the panel back.
panel_shown() {
    shot probe
    read -r w h _ _ < <(lit_box probe)
    ((w >= 265))
}
click_until "$start_x" "$start_y" panel_shown || fail "a later click did not bring the panel back"
echo "PASS: a double click on Start is one action"
