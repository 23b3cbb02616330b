#!/usr/bin/env bash
# The X server's screen saver, set to come on after 2 idle seconds, must stay off while a run
# goes on, and come on again once the run has ended.
#
#   screen_saver_held_off.sh PROGRAM
set -euo pipefail

program=$1
source "$(dirname "${BASH_SOURCE[0]}")/x11_session.sh"
# A run of 334 ticks of 20 ms.
start_x_server 640x480
export QT_QPA_PLATFORM=xcb
cp "$program" "$work/wexmoor"
printf '[Wexmoor]\r\nSpeed=20\r\n' >"$work/wexmoor.INI"
"$work/wexmoor" </dev/null >"$work/program.log" 2>&1 &
pids+=($!)
window=$(wait_for_window Wexmoor) || fail "no window appeared"
xset s 2 2
sleep 0.5

read -r x y _ < <(client_geometry "$window")
xdotool mousemove $((x + 76)) $((y + 20)) click 1
# No input from here on: only the run keeps the screen saver away.
seconds=0
ended=
while ((seconds < 120)); do
    sleep 0.5
    seconds=$((seconds + 1))
    [[ $(xssstate -s) == on ]] && fail "the screen saver came on during the run"
    read -r _ _ gx gy < <(shot now && lit_box now)
    if ((gx == 0 && gy == 0 && seconds > 4)); then
        ended=1
        break
    fi
done
[[ -n $ended ]] || fail "the run did not end"
echo "ok: the screen saver stayed off for the $((seconds / 2)) s of the run"
for _ in $(seq 600); do
    [[ $(xssstate -s) == on ]] && break
    sleep 0.1
done
[[ $(xssstate -s) == on ]] || fail "the screen saver did not come on after the run"
echo "PASS: the screen saver came on again after the run"
