#!/usr/bin/env bash
# The Windows program under wine, from the keyboard and at the session's end: keypad Enter and
# Return press the focused button as Space does; a window brought forward during a run shows
# above the black surface; the end of the session saves the speed as a close does, and a save
# that fails there shows nothing and lets the session end.
#
#   windows_keys_and_session_under_wine.sh PROGRAM.exe SHOTS_DIR PROBE.exe
set -euo pipefail

program=$1
shots=$2
probe_program=$3
screen_w=640
screen_h=480
source "$(dirname "${BASH_SOURCE[0]}")/wine_session.sh"
# A window manager keeps topmost windows above the others, as Windows does; wine alone does not.
start_window_manager openbox
printf '[Wexmoor]\r\nSpeed=20\r\n' >"$settings"

# Asks the window probe about the running program's window.
probe() { "$wine" "$probe_program" "$1" </dev/null 2>/dev/null | tr -d '\r'; }

start_program
read -r X Y _ < <(client_geometry "$window")
sleep 1
shot rest
# --- Screen readers: the speed control has a name, and the instructions read as their lines.
name=$(probe speed-name)
echo "the speed control's accessible name: $name"
[[ $name == "クリーニングの速度を設定します" || $name == "速度" ]] || fail "the speed control's name is '$name'"
label=$(probe speed-label)
[[ $label == "クリーニングの速度を設定します" ]] || fail "the label before the speed control is '$label'"
lines='【使い方】|①ティッシュペーパー等をこのガイドの|　 サイズに折り畳む||②市販のクリーナ液を染み込ませる||③クリーニング開始ボタンをクリックし|　 た後このガイドに沿ってティッシュ|　 ペーパーでディスプレイを拭く||④ディスプレがきれいになる'
text=$(probe guidance-text)
[[ $text == "$lines" ]] || fail "the instructions read as '$text'"
echo "ok: the speed control's name and the instructions' eleven lines reach screen readers"
face=$(pixel rest $((X + 150)) $((Y + 66)))
panel_shown() { shot probe && [[ $(pixel probe 150 66) == "$face" ]]; }
panel_hidden() { ! panel_shown; }

# --- Enter. Start has the focus at first; keypad Enter presses it.
key_until KP_Enter started || fail "keypad Enter on the focused Start started no run"
echo "ok: keypad Enter presses Start"
[[ $(probe topmost) == 0 ]] || fail "the run window is topmost"

# --- A window brought forward shows above the run: a second program, started now, takes the
# front, and its window is drawn over the black surface.
(cd "$work" && exec "$wine" notepad.exe) </dev/null >"$work/notepad.log" 2>&1 &
notepad_pid=$!
notepad=$(wait_for_window '.*Notepad' "$window") || fail "the second program showed no window"
read -r NX NY NW NH < <(client_geometry "$notepad")
echo "second window: ${NW}x${NH} at $NX,$NY"
in_front() {
    shot front
    # Its edit area is white where the run surface is black, beside the guide's hatch.
    local white
    white=$(count_colour front $((NW - 40)) $((NH - 60)) $((NX + 20)) $((NY + 40)) 255,255,255)
    ((white >= (NW - 40) * (NH - 60) * 9 / 10))
}
for _ in $(seq 40); do in_front && break; sleep 0.25; done
in_front || fail "the second program's window stays beneath the run surface"
[[ $(probe notepad-above) == 1 ]] || fail "the second program's window is beneath the run window"
echo "ok: a window brought forward shows above the run"
kill "$notepad_pid" 2>/dev/null || true
for _ in $(seq 50); do xwininfo -id "$notepad" >/dev/null 2>&1 || break; sleep 0.1; done

# A click on the surface brings the panel back with the focus on the window; Tab reaches
# Start, and Return presses it: a new run hides the panel.
click_until 500 400 panel_shown || fail "a click did not bring the panel back"
xdotool key Tab
sleep 0.3
key_until Return panel_hidden || fail "Return on the focused Start started no run"
# Tab twice reaches Exit; Return on it closes and saves.
key_until Escape panel_shown || fail "Escape did not bring the panel back the second time"
xdotool key Tab
sleep 0.2
xdotool key Tab
sleep 0.3
rm -f "$settings"
key_until Return exited || fail "Return on the focused Exit did not end the program"
[[ "$(od -An -c "$settings")" == "$(printf '[Wexmoor]\r\nSpeed=20\r\n' | od -An -c)" ]] ||
    fail "Exit by Return saved: $(od -An -c "$settings" 2>&1)"
echo "ok: Return presses Start and Exit"

# --- The end of the session saves the speed, without a close.
start_program
rm -f "$settings"
"$wine" wineboot --end-session </dev/null >"$work/wineboot.log" 2>&1 || fail "the session's end was held up"
for _ in $(seq 100); do [[ -s $settings ]] && break; sleep 0.1; done
[[ "$(od -An -c "$settings" 2>&1)" == "$(printf '[Wexmoor]\r\nSpeed=20\r\n' | od -An -c)" ]] ||
    fail "the session's end saved: $(od -An -c "$settings" 2>&1)"
echo "ok: the end of the session saves the speed"
kill "$program_pid" 2>/dev/null || true
stop_wine
"$wineserver" -p </dev/null >/dev/null 2>&1

# --- A save that fails at the session's end shows nothing and lets the session end.
rm -f "$settings"
mkdir "$settings"
start_program
# Return presses the Start that has the focus at first.
key_until Return started || fail "Return on the focused Start started no run"
"$wine" wineboot --end-session </dev/null >"$work/wineboot.log" 2>&1 ||
    fail "a failed save held up the session's end"
for _ in $(seq 20); do
    box=$(xdotool search --onlyvisible --name '.' 2>/dev/null | grep -vx "$window" |
        while read -r id; do xprop -id "$id" WM_NAME 2>/dev/null | grep -q '"Wexmoor"' && echo "$id"; done | head -n 1) || true
    [[ -z $box ]] || fail "a box came up at the session's end"
    sleep 0.1
done
echo "ok: a save that fails at the session's end shows nothing"
echo PASS
