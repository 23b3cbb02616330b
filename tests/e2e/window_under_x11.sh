#!/usr/bin/env bash
# Runs the real program in an X server of its own, as a person would: starts it beside a
# settings file, clicks Start, looks at screenshots, clicks the surface and Exit, and reads the
# settings file it leaves behind.
#
#   window_under_x11.sh PROGRAM SHOTS_DIR [--wm openbox|icewm|fluxbox] [--scale FACTOR]
set -euo pipefail

program=$1
shots=$2
shift 2
wm=none
scale=1
while [[ $# -gt 0 ]]; do
    case $1 in
    --wm) wm=$2; shift 2 ;;
    --scale) scale=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done

screen_w=1024
screen_h=768
source "$(dirname "${BASH_SOURCE[0]}")/x11_session.sh"
mkdir -p "$shots"

px() { # device pixels for a length in the window's own units
    awk -v v="$1" -v s="$scale" 'BEGIN { printf "%d", v * s + 0.5 }'
}
units() { # the window's own units for a length in device pixels
    awk -v v="$1" -v s="$scale" 'BEGIN { printf "%d", v / s + 0.5 }'
}

start_x_server "${screen_w}x${screen_h}"
start_window_manager "$wm"

# The program in a folder of its own, beside a settings file with lone CR line ends.
cp "$program" "$work/wexmoor"
printf '[Wexmoor]\rSpeed=30\r' >"$work/wexmoor.INI"
QT_SCALE_FACTOR=$scale QT_QPA_PLATFORM=xcb "$work/wexmoor" </dev/null >"$work/program.log" 2>&1 &
program_pid=$!
pids+=($program_pid)

window=$(wait_for_window Wexmoor) || fail "no window appeared"
sleep 0.5

shot rest
read -r X Y WIDTH HEIGHT < <(client_geometry "$window")
read -r left right top bottom < <(frame_extents "$window")
echo "at rest: window ${WIDTH}x${HEIGHT} at $X,$Y, frame $left $right $top $bottom"
near() { (( $1 - $2 <= 1 && $2 - $1 <= 1 )); }
if [[ "$left $right $top $bottom" == "0 0 0 0" ]]; then
    # No frame known: the client area of a window with the usual frame.
    near "$WIDTH" "$(px 268)" && near "$HEIGHT" "$(px 311)" || fail "resting size ${WIDTH}x${HEIGHT}"
else
    # The window is sized in Qt's scaled units, in which a frame of an odd number of pixels
    # rounds: at most one unit off on each axis.
    outer_w=$((WIDTH + left + right))
    outer_h=$((HEIGHT + top + bottom))
    unit=$(px 1)
    (( outer_w - $(px 276) <= unit && $(px 276) - outer_w <= unit &&
        outer_h - $(px 338) <= unit && $(px 338) - outer_h <= unit )) ||
        fail "outer size ${outer_w}x${outer_h} with the frame"
fi
centre_x=$((X + WIDTH / 2))
(( centre_x > screen_w / 2 - 40 && centre_x < screen_w / 2 + 40 )) || fail "window not centred"
# The new window has the keyboard, window manager or not.
for _ in $(seq 1200); do [[ $(xdotool getwindowfocus) == "$window" ]] && break; sleep 0.05; done
[[ $(xdotool getwindowfocus) == "$window" ]] || fail "the window did not take the keyboard focus (it is on $(xdotool getwindowfocus))"

# Start: the screen turns black but for the guide at the top-left corner.
guide_w=$(px 249)
guide_h=$(px 193)
guide_alone() {
    read -r w h x y < <(lit_box "$1")
    (( w >= guide_w - 1 && w <= guide_w + 1 && h >= guide_h - 1 && h <= guide_h + 1 ))
}
xdotool mousemove $((X + $(px 76))) $((Y + $(px 20))) click 1
shot_until run_start guide_alone || true
t0=$shot_ms
read -r w h x y < <(lit_box run_start)
echo "after Start: lit ${w}x${h} at $x,$y"
(( w >= guide_w - 1 && w <= guide_w + 1 && h >= guide_h - 1 && h <= guide_h + 1 )) ||
    fail "after Start the lit area is ${w}x${h}, not the guide's"
(( y == 0 && x < $(px 120) )) || fail "the guide is not at the top-left corner"
[[ $(pixel run_start $((x + 1)) $((guide_h / 2))) == "255,255,255" ]] || fail "no white frame"

# The guide's path on this screen in the window's units. A narrow screen (one at 200%) has rows
# short enough for the guide to be past the first one by the next screenshot.
path=$(guide_path "$(units $screen_w)" "$(units $screen_h)" 249 193)
# The tick at which a screenshot shows the guide at X Y; a place on no tick fails the test.
tick_of() {
    local tick
    tick=$(tick_at "$path" "$1" "$2" "$scale")
    ((tick >= 0)) || fail "the guide at $1,$2 is off the stepper's path"
    echo "$tick"
}
tick=$(tick_of "$x" "$y")

# Speed 30 from the settings file: the guide goes forward, and never by more than a step every
# 30 ms between the start of the first screenshot and the end of the second. How closely the
# ticks keep to the period is the benchmark's to measure; a busy machine only makes them fewer.
sleep 1
shot run_later
t3=$(now_ms)
read -r w2 h2 x2 y2 < <(lit_box run_later)
tick2=$(tick_of "$x2" "$y2")
steps=$((tick2 - tick))
most=$(((t3 - t0) / 30 + 1))
echo "later: lit ${w2}x${h2} at $x2,$y2, $steps steps in at most $((t3 - t0)) ms (at most $most)"
(( steps > 0 )) || fail "the guide did not go forward along its path"
(( steps <= most )) || fail "$steps steps in $((t3 - t0)) ms: faster than a step every 30 ms"

# Space must not reach the hidden Start button: the run goes on where it was.
xdotool key space
sleep 0.3
shot after_space
read -r _ _ x_space y_space < <(lit_box after_space)
tick_space=$(tick_of "$x_space" "$y_space")
(( tick_space >= tick2 )) || fail "Space restarted the run: guide at $x_space,$y_space"

# A click on the black surface brings the panel back; the run goes on. A click on the guide does
# nothing, so the click goes where the guide is not and will not be soon: below it while it is in
# the top row or high on the way down, above it once it is lower.
if ((y_space < guide_h / 2)); then click_y=$((screen_h - 50)); else click_y=50; fi
panel_back() {
    read -r w3 h3 x3 y3 < <(lit_box "$1")
    (( x3 == 0 && y3 == 0 && w3 >= $(px 265) - 1 ))
}
xdotool mousemove 50 "$click_y" click 1
shot_until run_panel panel_back || true
read -r w3 h3 x3 y3 < <(lit_box run_panel)
echo "after a click on the surface: lit ${w3}x${h3} at $x3,$y3"
(( x3 == 0 && y3 == 0 && w3 >= $(px 265) - 1 )) || fail "the panel did not come back"
[[ $(pixel run_panel $(px 150) $(px 66)) != "0,0,0" ]] || fail "the panel is black"

# Start again: the panel goes and the run begins again at the corner. Escape brings the panel
# back as a click would.
xdotool mousemove $(px 76) $(px 20) click 1
shot_until restarted guide_alone || true
read -r w4 h4 x4 y4 < <(lit_box restarted)
tick4=$(tick_of "$x4" "$y4")
(( w4 >= guide_w - 1 && w4 <= guide_w + 1 && y4 == 0 && tick4 < tick_space )) ||
    fail "Start did not begin the run again: lit ${w4}x${h4} at $x4,$y4"
xdotool key Escape
shot_until escape panel_back || true
read -r w5 _ x5 y5 < <(lit_box escape)
(( x5 == 0 && y5 == 0 && w5 >= $(px 265) - 1 )) || fail "Escape did not bring the panel back"

# Exit closes the program and leaves the speed it read, written the program's way.
xdotool mousemove $(px 76) $(px 52) click 1
for _ in $(seq 600); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program_pid" 2>/dev/null && fail "Exit did not end the program"
expected=$(printf '[Wexmoor]\r\nSpeed=30\r\n' | od -An -c)
actual=$(od -An -c "$work/wexmoor.INI")
[[ "$actual" == "$expected" ]] || fail "settings file after Exit: $actual"
echo "PASS: $wm window manager, scale $scale"
