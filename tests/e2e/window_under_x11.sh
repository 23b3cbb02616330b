#!/usr/bin/env bash
# Runs the real program in an X server of its own, as a person would: starts it beside a
# settings file, clicks Start, looks at screenshots, clicks the surface and Exit, and reads the
# settings file it leaves behind.
#
#   window_under_x11.sh PROGRAM SHOTS_DIR [--wm openbox] [--scale FACTOR]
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

start_x_server "${screen_w}x${screen_h}"
if [[ $wm == openbox ]]; then
    openbox --sm-disable </dev/null >"$work/wm.log" 2>&1 &
    pids+=($!)
    sleep 0.5
fi

# The program in a folder of its own, beside a settings file with lone CR line ends.
cp "$program" "$work/wexmoor"
printf '[Wexmoor]\rSpeed=30\r' >"$work/wexmoor.INI"
QT_SCALE_FACTOR=$scale QT_QPA_PLATFORM=xcb "$work/wexmoor" </dev/null >"$work/program.log" 2>&1 &
program_pid=$!
pids+=($program_pid)

window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Wexmoor$' | head -n 1) ||
    fail "no window appeared"
sleep 0.5
shot() { import -window root "$shots/$1.png"; }
# The bounding box of everything on the screen that is not black, as W H X Y.
lit_box() {
    convert "$shots/$1.png" -bordercolor black -border 1 -format '%@' info: |
        sed 's/[x+]/ /g' | awk '{ print $1, $2, $3 - 1, $4 - 1 }'
}
pixel() {
    convert "$shots/$1.png" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

shot rest
read -r X Y WIDTH HEIGHT < <(client_geometry "$window")
echo "at rest: window ${WIDTH}x${HEIGHT} at $X,$Y"
(( WIDTH - $(px 268) <= 1 && $(px 268) - WIDTH <= 1 && HEIGHT - $(px 311) <= 1 && $(px 311) - HEIGHT <= 1 )) ||
    fail "resting size ${WIDTH}x${HEIGHT}"
centre_x=$((X + WIDTH / 2))
(( centre_x > screen_w / 2 - 40 && centre_x < screen_w / 2 + 40 )) || fail "window not centred"

# Start: the screen turns black but for the guide at the top-left corner.
xdotool mousemove $((X + $(px 76))) $((Y + $(px 20))) click 1
sleep 0.3
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
t0=$(now_ms)
shot run_start
t1=$(now_ms)
read -r w h x y < <(lit_box run_start)
echo "after Start: lit ${w}x${h} at $x,$y"
guide_w=$(px 249)
guide_h=$(px 193)
(( w >= guide_w - 1 && w <= guide_w + 1 && h >= guide_h - 1 && h <= guide_h + 1 )) ||
    fail "after Start the lit area is ${w}x${h}, not the guide's"
(( y == 0 && x < $(px 120) )) || fail "the guide is not at the top-left corner"
[[ $(pixel run_start $((x + 1)) $((guide_h / 2))) == "255,255,255" ]] || fail "no white frame"

# Speed 30 from the settings file: about 33 steps of 5 a second.
sleep 1
t2=$(now_ms)
shot run_later
t3=$(now_ms)
read -r w2 h2 x2 y2 < <(lit_box run_later)
# Pixels a second in the window's own units, between the middles of the two screenshots.
rate=$(awk -v d=$((x2 - x)) -v s="$scale" -v ms=$(((t2 + t3 - t0 - t1) / 2)) \
    'BEGIN { printf "%d", d / s * 1000 / ms }')
echo "later: lit ${w2}x${h2} at $x2,$y2, moving $rate px/s"
(( rate >= 110 && rate <= 230 )) || fail "moving $rate px/s at speed 30, not about 167"

# A click on the black surface brings the panel back; the run goes on.
xdotool mousemove $((screen_w - 50)) $((screen_h - 50)) click 1
sleep 0.3
shot run_panel
read -r w3 h3 x3 y3 < <(lit_box run_panel)
echo "after a click on the surface: lit ${w3}x${h3} at $x3,$y3"
(( x3 == 0 && y3 == 0 && w3 >= $(px 265) - 1 )) || fail "the panel did not come back"
[[ $(pixel run_panel $(px 150) $(px 66)) != "0,0,0" ]] || fail "the panel is black"

# Exit closes the program and leaves the speed it read, written the program's way.
xdotool mousemove $(px 76) $(px 52) click 1
for _ in $(seq 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program_pid" 2>/dev/null && fail "Exit did not end the program"
expected=$(printf '[Wexmoor]\r\nSpeed=30\r\n' | od -An -c)
actual=$(od -An -c "$work/wexmoor.INI")
[[ "$actual" == "$expected" ]] || fail "settings file after Exit: $actual"
echo "PASS: $wm window manager, scale $scale"
