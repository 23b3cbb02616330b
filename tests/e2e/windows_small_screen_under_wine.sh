#!/usr/bin/env bash
# Runs the Windows program under wine on a 320x240 screen, lower than the window: the window is
# centred across but its frame's top-left stays on the screen, so that the caption bar and
# Start can be reached; Start then works.
#
#   windows_small_screen_under_wine.sh PROGRAM.exe SHOTS_DIR
set -euo pipefail

program=$1
shots=$2
screen_w=320
screen_h=240
source "$(dirname "${BASH_SOURCE[0]}")/wine_session.sh"

start_program
sleep 1
shot rest
read -r X Y WIDTH HEIGHT < <(client_geometry "$window")
echo "at rest: client ${WIDTH}x${HEIGHT} at $X,$Y"
# Wine draws no frame without a window manager; its frame is 4 pixels at the sides and 23 at the
# top with the caption bar.
((X - 4 >= 0 && Y - 23 >= 0)) || fail "the frame's top-left is off the screen at $((X - 4)),$((Y - 23))"
((Y - 23 == 0)) || fail "the window is not at the top of a screen lower than it: frame at $((Y - 23))"
centre_x=$((X + WIDTH / 2))
((centre_x >= screen_w / 2 - 2 && centre_x <= screen_w / 2 + 2)) || fail "not centred across: $centre_x"
click_until $((X + 76)) $((Y + 20)) started || fail "Start never took"
# Escape brings the panel back over the guide; then Exit.
xdotool key Escape
click_until 76 52 exited || fail "Exit did not end the program"
echo "PASS: the window stays reachable on 320x240"
