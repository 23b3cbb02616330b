#!/usr/bin/env bash
# Runs the real program in an X server of its own, as a person would: starts it beside a
# settings file, double-clicks Start, looks at screenshots, clicks the surface and Exit, and
# reads the settings file it leaves behind. The desktop is magenta, so that any pixel the run
# leaves uncovered shows.
#
#   window_under_x11.sh PROGRAM SHOTS_DIR [--wm openbox|icewm|fluxbox] [--screen WIDTHxHEIGHT]
#       [--scale FACTOR | --dpi DOTS_PER_INCH] [--title-font POINTS]
#
# --scale scales through QT_SCALE_FACTOR, --dpi through the X resource Xft.dpi, as desktops
# do; --title-font gives openbox a caption bar of that font size.
set -euo pipefail

program=$1
shots=$2
shift 2
wm=none
scale=1
dpi=
title_font=
screen_w=1024
screen_h=768
while [[ $# -gt 0 ]]; do
    case $1 in
    --wm) wm=$2; shift 2 ;;
    --scale) scale=$2; shift 2 ;;
    --screen) screen_w=${2%x*}; screen_h=${2#*x}; shift 2 ;;
    --dpi) dpi=$2; scale=$(awk -v d="$2" 'BEGIN { print d / 96 }'); shift 2 ;;
    --title-font) title_font=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done

source "$(dirname "${BASH_SOURCE[0]}")/x11_session.sh"
mkdir -p "$shots"

px() { # device pixels for a length in the window's own units
    awk -v v="$1" -v s="$scale" 'BEGIN { printf "%d", v * s + 0.5 }'
}
units() { # the window's own units for a length in device pixels
    awk -v v="$1" -v s="$scale" 'BEGIN { printf "%d", v / s + 0.5 }'
}

# The run surface's length in the window's units along a side of DEVICE pixels: Qt rounds the
# screen's length to whole units, and the surface reaches the last pixel of any length that
# rounds so.
covering() {
    awk -v v="$1" -v s="$scale" 'function ceil(x) { return x == int(x) ? x : (x > 0 ? int(x) + 1 : int(x)) }
        BEGIN { u = int(v / s + 0.5); longest = ceil((u + 0.5) * s - 1e-6) - 1
            n = ceil((longest - 0.5) / s - 1e-6); printf "%d", (n > u ? n : u) }'
}

start_x_server "${screen_w}x${screen_h}"
if [[ -n $title_font ]]; then
    [[ $wm == openbox ]] || fail "--title-font is for openbox"
    cat >"$work/openbox.xml" <<XML
<?xml version="1.0"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <theme>
    <font place="ActiveWindow"><name>sans</name><size>$title_font</size></font>
    <font place="InactiveWindow"><name>sans</name><size>$title_font</size></font>
  </theme>
</openbox_config>
XML
    openbox_config=$work/openbox.xml
fi
start_window_manager "$wm"
xsetroot -solid '#ff00ff'
scaling=(QT_SCALE_FACTOR="$scale")
if [[ -n $dpi ]]; then
    echo "Xft.dpi: $dpi" | xrdb -merge
    scaling=()
fi

# The program in a folder of its own, beside a settings file with lone CR line ends.
cp "$program" "$work/wexmoor"
# Slow enough that a screenshot on a busy machine still catches the guide's first descent.
speed=60
printf '[Wexmoor]\rSpeed=%d\r' "$speed" >"$work/wexmoor.INI"
env "${scaling[@]}" QT_QPA_PLATFORM=xcb "$work/wexmoor" </dev/null >"$work/program.log" 2>&1 &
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
    # The outer size is 276x338 wherever that leaves the client at least 268x311; where the
    # frame is thicker, the client is 268x311. The window is sized in Qt's scaled units, in
    # which a frame of an odd number of pixels rounds: at most one unit off on each axis.
    unit=$(px 1)
    within() { (( $1 - $2 <= unit && $2 - $1 <= unit )); }
    for axis in "$WIDTH $((left + right)) 276 268" "$HEIGHT $((top + bottom)) 338 311"; do
        read -r client frame outer least <<<"$axis"
        if (( $(px "$outer") - frame >= $(px "$least") )); then
            within $((client + frame)) "$(px "$outer")" ||
                fail "outer size ${WIDTH}x${HEIGHT} and frame $left $right $top $bottom: not ${outer} across or down"
        else
            within "$client" "$(px "$least")" ||
                fail "client ${WIDTH}x${HEIGHT} in a frame $left $right $top $bottom: the frame cuts it"
        fi
    done
fi
# Centred, but never with the frame's top-left outside the screen.
(( X - left >= 0 && Y - top >= 0 )) || fail "the frame's top-left is off the screen at $((X - left)),$((Y - top))"
centre_x=$((X + WIDTH / 2))
(( centre_x > screen_w / 2 - 40 && centre_x < screen_w / 2 + 40 )) || fail "window not centred"
# The guide's bottom edge and the hatch above it show at rest, wherever they are on the screen.
if (( Y + $(px 306) < screen_h )); then
    [[ $(pixel rest $((X + $(px 130))) $((Y + $(px 303)))) == "255,255,255" ]] ||
        fail "the guide's bottom edge is cut off at rest"
    hatch=$(count_colour rest "$(px 200)" "$(px 14)" $((X + $(px 30))) $((Y + $(px 285))) 255,255,255)
    (( hatch > 0 )) || fail "no hatch shows below the instructions at rest"
fi
# A dock ties the window to its menu entry by its class.
entry_class=$(sed -n 's/^StartupWMClass=//p' "$(dirname "${BASH_SOURCE[0]}")/../../app/org.wexmoor.Wexmoor.desktop.in")
window_class=$(xprop -id "$window" WM_CLASS | sed -n 's/.*= ".*", "\(.*\)"$/\1/p')
[[ -n $entry_class && $window_class == "$entry_class" ]] ||
    fail "the window's class \"$window_class\" is not the menu entry's \"$entry_class\""
# The new window has the keyboard, window manager or not.
for _ in $(seq 1200); do [[ $(xdotool getwindowfocus) == "$window" ]] && break; sleep 0.05; done
[[ $(xdotool getwindowfocus) == "$window" ]] || fail "the window did not take the keyboard focus (it is on $(xdotool getwindowfocus))"

# Start, double-clicked as many people do: the screen turns black but for the guide on its
# first row. The second click belongs to the first and does not bring the panel back.
guide_w=$(px 249)
guide_h=$(px 193)
guide_alone() {
    read -r w h x y < <(lit_box "$1")
    (( w >= guide_w - 1 && w <= guide_w + 1 && h >= guide_h - 1 && h <= guide_h + 1 ))
}
xdotool mousemove $((X + $(px 76))) $((Y + $(px 20))) click --repeat 2 --delay 60 1
shot_until run_start guide_alone || true
t0=$shot_ms
read -r w h x y < <(lit_box run_start)
echo "after Start: lit ${w}x${h} at $x,$y"
(( w >= guide_w - 1 && w <= guide_w + 1 && h >= guide_h - 1 && h <= guide_h + 1 )) ||
    fail "after Start the lit area is ${w}x${h}, not the guide's"
# Still on its first row: under load the screenshot may come a second or more after Start.
(( y == 0 )) || fail "the guide is not on its first row"
[[ $(pixel run_start $((x + 1)) $((guide_h / 2))) == "255,255,255" ]] || fail "no white frame"

# The guide's path on this screen in the window's units. A narrow screen (one at 200%) has rows
# short enough for the guide to be past the first one by the next screenshot.
path=$(guide_path "$(covering $screen_w)" "$(covering $screen_h)" 249 193)
# The tick at which a screenshot shows the guide at X Y; a place on no tick fails the test. The
# top-left corner is where a run starts (tick 0): every screenshot here is taken before the end.
tick_of() {
    local tick
    if (($1 == 0 && $2 == 0)); then echo 0; return; fi
    tick=$(tick_at "$path" "$1" "$2" "$scale")
    ((tick >= 0)) || fail "the guide at $1,$2 is off the stepper's path"
    echo "$tick"
}
tick=$(tick_of "$x" "$y")

# The guide reaches the screen's right edge, whatever the rounding of the scale: it stands
# flush with it through its first descent.
first_descent=$(awk '$3 > 0 { print $1; exit }' <<<"$path")
if ((tick < first_descent)); then
    edge=
    for _ in $(seq 600); do
        shot edge
        read -r we he xe ye < <(lit_box edge)
        if ((ye > 0 && ye < guide_h - 2)); then edge=$((xe + we)); break; fi
        ((ye >= guide_h - 2)) && fail "the guide's first descent was missed"
        sleep 0.05
    done
    echo "first descent: the guide's right edge at $edge of $screen_w"
    # A window manager sizes the full-screen window to the screen, and Qt then paints it a
    # fraction of a unit short of the edge: the last column is black there, not the guide's.
    reach=$screen_w
    if [[ $wm != none ]] && (($(px 1000) % 1000 != 0)); then reach=$((screen_w - 1)); fi
    ((edge >= reach)) || fail "the guide comes to rest at $edge, not at the screen's edge $screen_w"
fi

# The speed from the settings file: the guide goes forward, and never by more than a step every
# $speed ms between the start of the first screenshot and the end of the second. How closely the
# ticks keep to the period is the benchmark's to measure; a busy machine only makes them fewer.
sleep 1
shot run_later
t3=$(now_ms)
read -r w2 h2 x2 y2 < <(lit_box run_later)
tick2=$(tick_of "$x2" "$y2")
steps=$((tick2 - tick))
most=$(((t3 - t0) / speed + 1))
echo "later: lit ${w2}x${h2} at $x2,$y2, $steps steps in at most $((t3 - t0)) ms (at most $most)"
(( steps > 0 )) || fail "the guide did not go forward along its path"
(( steps <= most )) || fail "$steps steps in $((t3 - t0)) ms: faster than a step every $speed ms"

# Space must not reach the hidden Start button: the run goes on where it was.
xdotool key space
sleep 0.3
shot after_space
read -r _ _ x_space y_space < <(lit_box after_space)
tick_space=$(tick_of "$x_space" "$y_space")
(( tick_space >= tick2 )) || fail "Space restarted the run: guide at $x_space,$y_space"

# A click on the black surface brings the panel back; the run goes on. A click on the guide does
# nothing, so the click goes where the guide is not and will not be soon: to the corner farthest
# from it, but never the top-left one, where the guide rests once the run has ended (on a low
# screen that may come first).
guide_cx=$((x_space + guide_w / 2))
guide_cy=$((y_space + guide_h / 2))
farthest=-1
for corner in "$((screen_w - 50)) 50" "50 $((screen_h - 50))" "$((screen_w - 50)) $((screen_h - 50))"; do
    read -r cx cy <<<"$corner"
    ((cx < guide_w && cy < guide_h)) && continue
    distance=$(((cx - guide_cx) ** 2 + (cy - guide_cy) ** 2))
    if ((distance > farthest)); then farthest=$distance; click_x=$cx; click_y=$cy; fi
done
panel_back() {
    read -r w3 h3 x3 y3 < <(lit_box "$1")
    (( x3 == 0 && y3 == 0 && w3 >= $(px 265) - 1 ))
}
xdotool mousemove "$click_x" "$click_y" click 1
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

# A window over the screen's right edge, then gone: what it uncovers of the run surface is
# painted again, to the last column, and none of it keeps that window's magenta.
convert -size 60x"$screen_h" xc:'#ff00ff' "$work/cover.png"
display -geometry +$((screen_w - 60))+0 -title cover "$work/cover.png" </dev/null >/dev/null 2>&1 &
cover_pid=$!
pids+=($cover_pid)
wait_for_window cover >/dev/null || fail "the covering window did not appear"
sleep 0.5
shot covered
# A window manager may keep it beneath the full-screen window: then there is nothing to repaint.
echo "covering window: $(count_colour covered "$screen_w" "$screen_h" 0 0 255,0,255) magenta pixels shown"
kill "$cover_pid"
wait "$cover_pid" 2>/dev/null || true
for _ in $(seq 100); do
    [[ -z $(xdotool search --onlyvisible --name '^cover$' 2>/dev/null) ]] && break
    sleep 0.05
done
sleep 0.5
shot uncovered
magenta=$(count_colour uncovered "$screen_w" "$screen_h" 0 0 255,0,255)
((magenta == 0)) || fail "$magenta pixels keep the covering window's picture after it went"

# Exit closes the program and leaves the speed it read, written the program's way.
xdotool mousemove $(px 76) $(px 52) click 1
for _ in $(seq 600); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program_pid" 2>/dev/null && fail "Exit did not end the program"
expected=$(printf '[Wexmoor]\r\nSpeed=%d\r\n' "$speed" | od -An -c)
actual=$(od -An -c "$work/wexmoor.INI")
[[ "$actual" == "$expected" ]] || fail "settings file after Exit: $actual"
echo "PASS: $wm window manager, scale $scale"
