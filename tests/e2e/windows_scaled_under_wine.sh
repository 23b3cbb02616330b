#!/usr/bin/env bash
# Runs the Windows program under wine at another display density: the window and every control
# in it, the guide included, grow by the change in text height, all eleven lines of the
# instructions still show, and a run covers the screen with the larger guide.
#
#   windows_scaled_under_wine.sh PROGRAM.exe SHOTS_DIR DPI [WIDTHxHEIGHT]
set -euo pipefail

program=$1
shots=$2
dpi=$3
screen=${4:-1024x768}
screen_w=${screen%x*}
screen_h=${screen#*x}
source "$(dirname "${BASH_SOURCE[0]}")/wine_session.sh"
# Fast enough to end soon, slow enough to be caught on the top row.
printf '[Wexmoor]\r\nSpeed=30\r\n' >"$settings"

calc() { awk "BEGIN { $1 }"; }
# A length of the layout at the scale, rounded.
at() { calc "printf \"%d\", $1 * $scale + 0.5"; }

start_program
sleep 1
shot rest
read -r X Y WIDTH HEIGHT < <(client_geometry "$window")
nominal=$(calc "print $dpi / 96")
# Until the guide's size tells the scale exactly, the client's width tells it roughly.
scale=$(calc "print $WIDTH / 268")
echo "at $dpi dpi: client ${WIDTH}x${HEIGHT} at $X,$Y, about $scale times the size at 96"
calc "exit !($scale >= $nominal * 0.9 && $scale <= $nominal * 1.15)" ||
    fail "the window is $scale times its size at 96 dpi, at a density $nominal times 96"
centre_x=$((X + WIDTH / 2))
((centre_x >= screen_w / 2 - 3 && centre_x <= screen_w / 2 + 3)) || fail "not centred across: $centre_x"

xsetroot -solid '#ff00ff'
click_until $((X + $(at 76))) $((Y + $(at 20))) started || fail "Start never took"
# A busy machine may show the window at rest for a moment more, while the run's first paint
# comes: what is lit is taken once it is no taller than the guide can be.
for _ in $(seq 50); do
    shot run
    read -r gw gh gx gy < <(lit_box run)
    ((gh <= $(at 193) + 1)) && break
    sleep 0.1
done
echo "the guide in the run: ${gw}x${gh} at $gx,$gy"
((gy == 0)) || fail "the guide is not on the top row: ${gw}x${gh} at $gx,$gy"
((gx + gw <= screen_w)) || fail "the guide runs off the screen"
scale=$(calc "print $gw / 249")
expected_h=$(at 193)
((gh >= expected_h - 1 && gh <= expected_h + 1)) ||
    fail "the guide is ${gw}x${gh}: not 249x193 scaled alike ($scale gives a height of $expected_h)"
calc "exit !($scale >= $nominal * 0.9 && $scale <= $nominal * 1.15)" ||
    fail "the guide is $scale times its size at 96 dpi"
magenta=$(count_colour run "$screen_w" "$screen_h" 0 0 255,0,255)
((magenta == 0)) || fail "$magenta pixels of the screen are not covered"
read -r X2 Y2 W2 H2 < <(client_geometry "$window")
[[ "$X2 $Y2 $W2 $H2" == "0 0 $screen_w $screen_h" ]] || fail "the run window is ${W2}x${H2} at $X2,$Y2"
# The frame is as much wider as the guide: its columns are all white, the next one only where
# the hatch crosses it.
pen=$(at 3)
frame_white=$(count_colour run 1 $((gh - 20)) $((gx + pen - 1)) 10 255,255,255)
inside_white=$(count_colour run 1 $((gh - 20)) $((gx + pen)) 10 255,255,255)
echo "frame of $pen pixels: its last column $frame_white of $((gh - 20)) white, the next $inside_white"
((frame_white == gh - 20 && inside_white < (gh - 20) / 2)) || fail "the frame is not $pen pixels wide"
echo "ok: scaled $scale times, the guide ${gw}x${gh} with a $pen-pixel frame covers nothing else"

# The path is walked in lengths at 96 dpi, as on Linux: 5 of them a step on a screen of
# screen / scale of them, each place scaled to the screen (the scale the guide's size shows).
# A guide stepping 5 device pixels stands mostly off those places. The guide's size tells the
# scale only to a part in a few hundred, so the screen's length in units may be one more or less
# than it gives: each screenshot must lie on the path of one of those lengths.
units_w=$(calc "printf \"%d\", $screen_w / $scale")
units_h=$(calc "printf \"%d\", $screen_h / $scale")
paths=()
for dw in -1 0 1; do
    for dh in -1 0 1; do
        paths+=("$(guide_path $((units_w + dw)) $((units_h + dh)) 249 193)")
    done
done
tick_on_a_path() {
    local path tick
    for path in "${paths[@]}"; do
        tick=$(tick_at "$path" "$1" "$2" "$scale")
        ((tick >= 0)) && break
    done
    echo "$tick"
}
on_path=0
for n in $(seq 6); do
    shot "path_$n"
    read -r pw ph px py < <(lit_box "path_$n")
    [[ "$px $py" == "0 0" ]] && break
    tick=$(tick_on_a_path "$px" "$py")
    echo "screenshot $n: the guide at $px,$py, tick $tick of the path in about ${units_w}x${units_h} units"
    ((tick >= 0)) || fail "the guide at $px,$py is off the path walked in units of 96 dpi"
    on_path=$((on_path + 1))
done
((on_path >= 2)) || fail "only $on_path screenshots caught the guide on its way"
echo "ok: the guide walks the path in units of 96 dpi, scaled $scale times"

# The window at rest, at the exact scale: the guide's frame, and the eleventh line of the
# instructions drawn inside the box at the scaled pitch.
[[ $(pixel rest $((X + $(at 8))) $((Y + $(at 208)))) == "255,255,255" ]] || fail "no guide frame at rest"
pitch=$(at 12)
memo_x=$((X + $(at 32) + 2))
memo_y=$((Y + $(at 136) + 2))
band=$(at 190)
level=$(darkest rest "$band" "$pitch" "$memo_x" $((memo_y + 1 + 10 * pitch)))
((level < 200)) || fail "the eleventh line of the instructions is not drawn (darkest $level)"
level=$(darkest rest "$band" $((pitch - 2)) "$memo_x" $((memo_y + 2 + 9 * pitch)))
((level >= 200)) || fail "the empty tenth line has something drawn on it (darkest $level)"
echo "ok: the instructions' eleven lines at a $pitch-pixel pitch"

face=$(pixel rest $((X + $(at 150))) $((Y + $(at 66))))
guide_alone_at_rest() {
    shot probe
    [[ "$(lit_box probe)" == "$gw $gh 0 0" ]]
}
for _ in $(seq 600); do guide_alone_at_rest && break; sleep 0.1; done
guide_alone_at_rest || fail "the run did not end at the top-left"
panel_shown() {
    shot probe
    [[ $(pixel probe "$(at 150)" "$(at 66)") == "$face" ]]
}
click_until $((screen_w - 50)) $((screen_h - 50)) panel_shown || fail "the panel did not come back"
click_until "$(at 76)" "$(at 52)" exited || fail "Exit did not end the program"
expected=$(printf '[Wexmoor]\r\nSpeed=30\r\n' | od -An -c)
[[ "$(od -An -c "$settings")" == "$expected" ]] || fail "settings file after Exit: $(od -An -c "$settings")"
echo "PASS: $dpi dpi"
