#!/usr/bin/env bash
# Starts the real program, presses Start and checks that the run is drawn by the X server: the
# program holds no shared buffer the size of the screen while the guide walks, not even in a run
# begun again from the panel, and a window mapped over the guide and taken away again leaves the
# guide whole, the very same picture, and nothing else lit. The picture is the one Qt paints. A
# click on the guide does nothing.
#
#   run_drawn_by_x_server.sh PROGRAM [--scale FACTOR]
set -euo pipefail

program=$1
shift
scale=1
while (($#)); do
    case $1 in
    --scale) scale=$2; shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
    esac
done
screen_w=640
screen_h=480
source "$(dirname "${BASH_SOURCE[0]}")/x11_session.sh"
start_x_server "${screen_w}x${screen_h}"
export QT_QPA_PLATFORM=xcb

px() { awk -v v="$1" -v s="$scale" 'BEGIN { printf "%d", v * s + 0.5 }'; }

# The largest piece of memory the program shares with the X server, in bytes: Qt's buffer of
# the window, where it keeps one.
largest_shared() {
    local range perms name largest=0 size
    while read -r range perms _ _ _ name; do
        [[ $perms == *s && ($name == /memfd:* || $name == /SYSV* || $name == /dev/shm/*) ]] ||
            continue
        size=$((0x${range#*-} - 0x${range%-*}))
        ((size > largest)) && largest=$size
    done <"/proc/$program_pid/maps"
    echo "$largest"
}
screen_bytes=$((screen_w * screen_h * 4))

guide_w=$(px 249)
guide_h=$(px 193)
# The guide alone is lit, and its picture, cut out of the screenshot, is written to $2.png.
guide_alone() {
    local w h x y
    shot "$1"
    read -r w h x y < <(lit_box "$1")
    ((w >= guide_w - 1 && w <= guide_w + 1 && h >= guide_h - 1 && h <= guide_h + 1)) ||
        fail "$1: lit ${w}x${h} at $x,$y, not the guide alone"
    convert "$work/$1.png" -crop "${w}x${h}+${x}+${y}" +repage "$work/$2.png"
    echo "$1: the guide alone, ${w}x${h} at $x,$y"
}

# The program at SPEED, started and its Start pressed.
start_run() {
    local window
    printf '[Wexmoor]\r\nSpeed=%d\r\n' "$1" >"$work/wexmoor.INI"
    QT_SCALE_FACTOR=$scale "$work/wexmoor" </dev/null >"$work/program.log" 2>&1 &
    program_pid=$!
    pids+=($program_pid)
    window=$(wait_for_window Wexmoor) || fail "no window appeared"
    sleep 0.5
    read -r X Y _ < <(client_geometry "$window")
    started() { ! xprop -id "$window" WM_NAME | grep -q '"Wexmoor"'; }
    until_after started xdotool mousemove $((X + $(px 76))) $((Y + $(px 20))) click 1 ||
        fail "Start never took"
}

# A run at SPEED, covered by another window WAIT seconds after Start: at the slowest speed while
# the guide walks, at the fastest once the run is over and the guide stands at the corner, where
# only the answer to the X server's Expose can bring it back.
check_run() {
    local speed=$1 wait=$2 w h cover shared different
    start_run "$speed"
    sleep "$wait"
    guide_alone "speed_${speed}_before" "picture_${speed}_before"

    # The X server fills what comes back into view with the window's black, and the guide must
    # be drawn again there; Qt must not paint its own idea of the window over it either.
    display -geometry +50+0 "$work/cover.png" </dev/null >/dev/null 2>&1 &
    cover_pid=$!
    pids+=($cover_pid)
    cover=$(wait_for_window 'ImageMagick.*') || fail "the covering window did not appear"
    sleep 0.3
    shot "speed_${speed}_covered"
    read -r w h _ < <(lit_box "speed_${speed}_covered")
    ((w > guide_w)) || fail "the covering window was not shown (lit ${w}x${h})"
    kill "$cover_pid"
    wait "$cover_pid" 2>/dev/null || true
    for _ in $(seq 100); do xwininfo -id "$cover" >/dev/null 2>&1 || break; sleep 0.05; done
    sleep 0.3
    guide_alone "speed_${speed}_uncovered" "picture_${speed}_after"
    different=$(compare -metric AE "$work/picture_${speed}_before.png" \
        "$work/picture_${speed}_after.png" null: 2>&1 || true)
    [[ $different == 0 ]] || fail "the guide after the covering window differs in $different pixels"

    shared=$(largest_shared)
    echo "speed $speed: largest shared buffer $shared bytes, the screen's would be $screen_bytes"
    ((shared < screen_bytes)) || fail "the run holds a shared buffer of the screen's size"

    # The panel, which Qt paints over the whole surface, then Start again: the buffer Qt grew for
    # the panel is not kept through the new run.
    xdotool mousemove 20 $((screen_h - 20)) click 1
    sleep 0.3
    shot "speed_${speed}_panel"
    read -r w h _ < <(lit_box "speed_${speed}_panel")
    ((w >= $(px 265) - 1)) || fail "the panel did not come back (lit ${w}x${h})"
    xdotool mousemove $(px 76) $(px 20) click 1
    sleep 0.5
    guide_alone "speed_${speed}_restarted" "picture_${speed}_restarted"
    shared=$(largest_shared)
    echo "speed $speed, run begun again: largest shared buffer $shared bytes"
    ((shared < screen_bytes)) || fail "the run begun again holds a shared buffer of the screen's size"
    kill "$program_pid"
    wait "$program_pid" 2>/dev/null || true
}

# A click on the guide does nothing, wherever the guide has walked to: the program must still
# know it is there, though only the X server draws it. Clicked once it stands clear of the
# place where the run began.
check_click_on_guide() {
    local w h x y clear=
    start_run 40
    for _ in $(seq 1200); do
        shot walking
        read -r w h x y < <(lit_box walking)
        if ((x >= guide_w || y >= guide_h)); then clear=1; break; fi
        sleep 0.02
    done
    [[ -n $clear ]] || fail "the guide never left the place where the run began"
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
    sleep 0.5
    shot clicked_on_guide
    read -r w h x y < <(lit_box clicked_on_guide)
    echo "clicked on the guide: lit ${w}x${h} at $x,$y"
    ((w <= guide_w + 1 && (x > 0 || y > 0))) || fail "a click on the guide brought the panel back"
    kill "$program_pid"
    wait "$program_pid" 2>/dev/null || true
}

# The picture the X server is given is the very picture Qt paints where it paints the run itself.
check_same_as_qt_paints() {
    local different
    WEXMOOR_X11_RUN_PAINTER=0 start_run 200
    sleep 0.5
    guide_alone qt_paints picture_qt_paints
    different=$(compare -metric AE "$work/picture_200_before.png" "$work/picture_qt_paints.png" \
        null: 2>&1 || true)
    [[ $different == 0 ]] || fail "the X server's guide differs from Qt's in $different pixels"
    kill "$program_pid"
    wait "$program_pid" 2>/dev/null || true
}

cp "$program" "$work/wexmoor"
convert -size "$((screen_w - 100))x$((screen_h - 100))" xc:white "$work/cover.png"
check_run 200 0.5
check_run 1 2
check_same_as_qt_paints
check_click_on_guide
echo "PASS: scale $scale"
