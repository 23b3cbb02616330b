#!/usr/bin/env bash
# Runs the Windows program under wine in an X server of its own, as a person would: looks at the
# window at rest, presses Start, follows the guide in screenshots on a small screen at a fast
# speed, clicks the surface and the guide, presses keys, exits and reads the settings file. Then,
# in a Japanese locale, a folder in the settings file's place must bring up the error box and
# keep the window.
#
#   windows_under_wine.sh PROGRAM.exe SHOTS_DIR
#
# WINEPREFIX names a prefix made by wineboot; the test works on a copy of it with a wine server
# of its own, so that wine's desktop uses this test's display.
set -euo pipefail

program=$1
shots=$2
screen_w=640
screen_h=480
# Slow enough that a run outlasts several screenshots on a busy machine.
speed=20
source "$(dirname "${BASH_SOURCE[0]}")/wine_session.sh"
printf '[Wexmoor]\r\nSpeed=%d\r\n' "$speed" >"$settings"

# --- At rest
start_program
sleep 1
shot rest
read -r X Y WIDTH HEIGHT < <(client_geometry "$window")
echo "at rest: client ${WIDTH}x${HEIGHT} at $X,$Y"
# No window manager: wine draws no frame, and the client is the 276x338 window less wine's own
# frame and caption bar.
[[ "$WIDTH $HEIGHT" == "268 311" ]] || fail "resting client ${WIDTH}x${HEIGHT}, not 268x311"
centre_x=$((X + WIDTH / 2))
# Wine's frame: 4 pixels at the sides and the bottom, 23 at the top with the caption bar.
centre_y=$((Y - 23 + 338 / 2))
((centre_x >= screen_w / 2 - 2 && centre_x <= screen_w / 2 + 2)) || fail "not centred across: $centre_x"
((centre_y >= screen_h / 2 - 4 && centre_y <= screen_h / 2 + 4)) || fail "not centred down: $centre_y"
face=$(pixel rest $((X + 150)) $((Y + 66)))
echo "button face: $face"
[[ $face != "0,0,0" && $face != "255,255,255" ]] || fail "the panel is $face"
[[ $(pixel rest $((X + 150)) $((Y + 108))) == "$face" ]] || fail "the surface below the panel is not the button face"
# The guide: its 3-pixel white frame, and white hatch lines with button face between them.
for at in "$((X + 8)) $((Y + 200))" "$((X + 10)) $((Y + 200))" "$((X + 100)) $((Y + 112))" \
    "$((X + 256)) $((Y + 200))" "$((X + 100)) $((Y + 304))"; do
    read -r px py <<<"$at"
    [[ $(pixel rest "$px" "$py") == "255,255,255" ]] || fail "no white frame at $px,$py"
done
[[ $(pixel rest $((X + 11)) $((Y + 200))) != "255,255,255" || $(pixel rest $((X + 12)) $((Y + 200))) != "255,255,255" ]] ||
    fail "the frame is wider than 3 pixels"
hatch_white=$(count_colour rest 16 16 $((X + 12)) $((Y + 116)) 255,255,255)
hatch_face=$(count_colour rest 16 16 $((X + 12)) $((Y + 116)) "$face")
echo "hatch: $hatch_white white and $hatch_face button-face pixels of 256"
((hatch_white >= 40 && hatch_face >= 40 && hatch_white + hatch_face == 256)) ||
    fail "the guide's hatch is not white lines on the button face"
# The pictures of the two buttons: green in Start's, red in Exit's.
green=$(convert "$shots/rest.png" -crop 24x20+$((X + 10))+$((Y + 10)) +repage -fx 'g>0.3&&r<0.4&&b<0.4' -format '%[fx:int(mean*w*h)]' info:)
red=$(convert "$shots/rest.png" -crop 24x20+$((X + 10))+$((Y + 42)) +repage -fx 'r>0.5&&g<0.3&&b<0.3' -format '%[fx:int(mean*w*h)]' info:)
((green > 10 && red > 10)) || fail "button pictures missing: $green green, $red red pixels"
# The instructions: eleven lines at a 12-pixel pitch inside the box, the eleventh drawn too.
memo_x=$((X + 32 + 2))
memo_y=$((Y + 136 + 2))
for line in 1 2 3 5 7 8 9 11; do
    level=$(darkest rest 190 12 "$memo_x" $((memo_y + 1 + (line - 1) * 12)))
    ((level < 200)) || fail "line $line of the instructions is not drawn (darkest $level)"
done
for line in 4 6 10; do
    level=$(darkest rest 190 10 "$memo_x" $((memo_y + 2 + (line - 1) * 12)))
    ((level >= 200)) || fail "the empty line $line has something drawn on it (darkest $level)"
done
echo "ok: the window at rest"

# --- Start: the screen is covered. Wine's desktop repaints the root window when it starts, so
# the root is coloured only now; any pixel the program leaves uncovered shows that colour.
xsetroot -solid '#ff00ff'
t_click=$(now_ms)
click_until $((X + 76)) $((Y + 20)) started || fail "Start never took"

# The run at this speed on this screen: the guide's path, tick by tick, as the stepper has it.
path=$(guide_path "$screen_w" "$screen_h" 249 193)
last_tick=$(tail -n 1 <<<"$path" | cut -d' ' -f1)

samples=()
for n in $(seq 600); do
    t0=$(now_ms)
    shot "run_$n"
    t1=$(now_ms)
    read -r w h x y < <(lit_box "run_$n")
    magenta=$(count_colour "run_$n" "$screen_w" "$screen_h" 0 0 255,0,255)
    ((magenta == 0)) || fail "screenshot $n: $magenta pixels of the screen are not covered"
    ((w == 249 && h == (screen_h - y < 193 ? screen_h - y : 193))) ||
        fail "screenshot $n: lit ${w}x${h} at $x,$y, not the guide alone"
    tick=$(tick_at "$path" "$x" "$y")
    ((tick >= 0)) || fail "screenshot $n: the guide at $x,$y is off the stepper's path"
    samples+=("$((t0 - t_click)) $((t1 - t_click)) $tick $x $y")
    [[ $x == 0 && $y == 0 && $n -gt 1 ]] && break
    # The run lasts seconds; a busy machine is given a minute.
    (($(now_ms) - t_click < 60000)) || break
done
printf 'run samples (ms since the click as the screenshot began and ended, tick, left, top):\n'
printf '  %s\n' "${samples[@]}"
read -r _ _ _ end_x end_y <<<"${samples[-1]}"
[[ "$end_x $end_y" == "0 0" ]] || fail "the run did not end within the screenshots"
read -r X2 Y2 W2 H2 < <(client_geometry "$window")
[[ "$X2 $Y2 $W2 $H2" == "0 0 $screen_w $screen_h" ]] || fail "the run window is $W2x$H2 at $X2,$Y2"
# Ticks go forward along the path, and never more than one a period: between the start of the
# first screenshot taken during the run and the end of the last. How closely they keep to the
# period is the benchmark's to measure; a busy machine only makes them fewer.
running=()
previous=-1
for sample in "${samples[@]}"; do
    read -r began ended tick x y <<<"$sample"
    [[ "$x $y" == "0 0" ]] && continue
    ((tick > previous)) || fail "the guide went back along its path (tick $tick after $previous)"
    previous=$tick
    running+=("$began $ended $tick")
done
((${#running[@]} >= 3)) || fail "only ${#running[@]} screenshots caught the run"
read -r began_a _ tick_a <<<"${running[0]}"
read -r _ ended_b tick_b <<<"${running[-1]}"
most=$(((ended_b - began_a) / speed + 1))
echo "$((tick_b - tick_a)) steps in at most $((ended_b - began_a)) ms at speed $speed (at most $most; the run has $last_tick)"
((tick_b - tick_a <= most)) || fail "$((tick_b - tick_a)) steps in $((ended_b - began_a)) ms: faster than a step every $speed ms"
at_rest_after_run() { [[ "$(lit_box "$1")" == "249 193 0 0" ]]; }
shot_until run_ended at_rest_after_run || true
read -r w h x y < <(lit_box run_ended)
[[ "$w $h $x $y" == "249 193 0 0" ]] || fail "after the run the guide is not at rest at the top-left: ${w}x${h} at $x,$y"
echo "ok: Start covers the screen and the guide follows its path"

# --- Clicks: the surface brings the panel back, the guide does not.
panel_shown() {
    shot probe
    local w h x y
    read -r w h x y < <(lit_box probe)
    ((x == 0 && y == 0 && w >= 265)) && [[ $(pixel probe 150 66) == "$face" ]]
}
panel_hidden() { ! panel_shown; }
click_until 500 400 panel_shown || fail "a click on the surface did not bring the panel back"
shot panel
echo "ok: a click on the surface brings the panel back"
# Start again: the panel goes and a new run ends at the top-left.
guide_alone_at_rest() {
    shot probe
    [[ "$(lit_box probe)" == "249 193 0 0" ]]
}
click_until 76 20 panel_hidden || fail "Start did not hide the panel"
for _ in $(seq 600); do guide_alone_at_rest && break; sleep 0.1; done
guide_alone_at_rest || fail "the second run did not end at the top-left"
for _ in 1 2 3; do
    xdotool mousemove 120 160 click 1
    sleep 0.3
    panel_hidden || fail "a click on the guide brought the panel back"
done
# Space reaches no hidden button: no new run starts.
xdotool key space
sleep 0.2
guide_alone_at_rest || fail "Space started a run: the focus stayed on a hidden button"
key_until Escape panel_shown || fail "Escape did not bring the panel back"
echo "ok: clicks on the guide and Space do nothing; Escape brings the panel back"

# --- Exit saves the speed it read, written the program's way.
click_until 76 52 exited || fail "Exit did not end the program"
expected=$(printf '[Wexmoor]\r\nSpeed=%d\r\n' "$speed" | od -An -c)
actual=$(od -An -c "$settings")
[[ "$actual" == "$expected" ]] || fail "settings file after Exit: $actual"
echo "ok: Exit saves [Wexmoor] Speed=$speed"

# --- A folder in the settings file's place, in a Japanese locale (under C.UTF-8 the message
# box's own font has no Japanese). The locale is made in the scratch folder.
mkdir -p "$work/locale"
localedef -i ja_JP -f UTF-8 "$work/locale/ja_JP.UTF-8" >"$work/localedef.log" 2>&1 ||
    [[ -d "$work/locale/ja_JP.UTF-8" ]] || fail "localedef could not make ja_JP.UTF-8"
export LOCPATH="$work/locale" LANG=ja_JP.UTF-8
rm -f "$settings"
mkdir "$settings"
start_program
read -r X Y _ < <(client_geometry "$window")
# During a run, so that the box comes up while the guide walks: its ticks go on meanwhile.
click_until $((X + 76)) $((Y + 20)) started || fail "Start never took in the Japanese locale"
click_until 500 400 panel_shown || fail "the panel did not come back in the Japanese locale"
box_shown() { box=$(xdotool search --onlyvisible --name '^Wexmoor$' 2>/dev/null | grep -vx "$window" | head -n 1) && [[ -n $box ]]; }
click_until 76 52 box_shown || fail "no error box after a failed save"
sleep 0.5
shot error_box
kill -0 "$program_pid" 2>/dev/null || fail "the program ended although the save failed"
xwininfo -id "$window" | grep -q 'IsViewable' || fail "the window went although the save failed"
# The guide goes on moving beneath the box: with the panel and the box blacked out, the screen
# changes between screenshots. However slowly a busy machine runs, within a minute.
read -r bx by bw bh < <(client_geometry "$box")
unmoving() {
    convert "$shots/$1.png" -fill black -draw "rectangle 0,0 270,110" \
        -draw "rectangle $((bx - 30)),$((by - 40)) $((bx + bw + 30)),$((by + bh + 30))" "$work/$1_unmoving.png"
}
unmoving error_box
moved=
for n in $(seq 120); do
    sleep 0.5
    shot "error_box_$n"
    unmoving "error_box_$n"
    changed=$(compare -metric AE "$work/error_box_unmoving.png" "$work/error_box_${n}_unmoving.png" null: 2>&1 || true)
    if awk -v c="${changed%% *}" 'BEGIN { exit !(c > 0) }'; then
        moved=$n
        break
    fi
done
echo "with the box open the guide moved within $((${moved:-120} * 500)) ms"
[[ -n $moved ]] || fail "the guide stood still while the error box was open"
box_gone() { ! xdotool search --onlyvisible --name '^Wexmoor$' 2>/dev/null | grep -qx "$box"; }
for _ in $(seq 30); do
    xdotool windowfocus "$box" key Return 2>/dev/null || true
    for _ in $(seq 40); do box_gone && break 2; sleep 0.05; done
done
box_gone || fail "OK did not close the error box"
kill -0 "$program_pid" 2>/dev/null || fail "the program ended after the error box"
echo "ok: a folder in the file's place brings up the error box, the run goes on and the window stays"
# Closed from the keyboard this time, once the folder is gone: the close saves.
rmdir "$settings"
until_after exited xdotool windowfocus "$window" key alt+F4 || fail "Alt+F4 did not close the program"
expected=$(printf '[Wexmoor]\r\nSpeed=100\r\n' | od -An -c)
[[ "$(od -An -c "$settings")" == "$expected" ]] || fail "nothing saved by Alt+F4"
echo "ok: Alt+F4 saves and closes"
echo PASS
