# Sourced by the end-to-end scripts: a scratch folder, background processes ended on exit, an X
# server of the script's own and, if asked, a window manager on it.

work=$(mktemp -d)
pids=()
# Some window managers ignore SIGTERM while they wait on the X server: what is still running
# after a short while is killed outright, so that no script waits on it.
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for _ in $(seq 20); do
        local running=0
        for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && running=1; done
        [[ $running == 0 ]] && break
        sleep 0.05
    done
    for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Starts Xvfb with a screen of the given size on a free display and points DISPLAY at it. No
# -br: any pixel a program leaves uncovered shows the root window's grey weave, not black.
# -noreset keeps the server's settings (the screen saver's) between clients.
start_x_server() {
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3>"$work/display" </dev/null \
        >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 1200); do [[ -s "$work/display" ]] && break; sleep 0.05; done
    [[ -s "$work/display" ]] || fail "Xvfb did not start"
    export DISPLAY=":$(cat "$work/display")"
}

# Starts a window manager (none, openbox, icewm, fluxbox) and waits until it manages the screen.
start_window_manager() {
    case $1 in
    none) return 0 ;;
    openbox) openbox --sm-disable ${openbox_config:+--config-file "$openbox_config"} </dev/null >"$work/wm.log" 2>&1 & ;;
    icewm) icewm </dev/null >"$work/wm.log" 2>&1 & ;;
    fluxbox) fluxbox -no-toolbar -rc /dev/null </dev/null >"$work/wm.log" 2>&1 & ;;
    *) fail "unknown window manager $1" ;;
    esac
    pids+=($!)
    # A window manager announces itself by a _NET_SUPPORTING_WM_CHECK on the root window, some
    # while before it has finished starting (fluxbox takes the focus for itself at the end).
    for _ in $(seq 1200); do
        if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
            sleep 1
            return 0
        fi
        sleep 0.05
    done
    fail "window manager $1 did not start"
}

# Where a window's client area lies on the screen, as "X Y WIDTH HEIGHT". xwininfo's absolute
# position is the client area's; xdotool's counts a window manager's frame in twice.
client_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
        /^  Width/ { w = $2 } /^  Height/ { h = $2 } END { print x, y, w, h }'
}

# The frame a window manager puts around a window, as "LEFT RIGHT TOP BOTTOM"; 0 0 0 0 for none.
frame_extents() {
    local extents
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ',')
    echo "${extents:-0 0 0 0}"
}

# Waits up to a minute (a busy machine may take that long to start a program) for a visible
# window whose name is exactly $1 and prints its id; with $2, a window other than that one.
# xdotool's own --sync gives up when a window vanishes while it looks, so it is asked again.
wait_for_window() {
    local found
    for _ in $(seq 1200); do
        found=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | grep -vx "${2:-none}" | head -n 1)
        [[ -n $found ]] && { echo "$found"; return 0; }
        sleep 0.05
    done
    return 1
}

# Screenshots of the whole screen, by name, in $shots (the scratch folder unless it is set).
shot() { import -window root "${shots:-$work}/$1.png"; }
# Takes screenshot $1 again until `$2 $1` holds, for up to a minute: what input changes shows
# once the program has painted it, which a busy machine may take long to do. shot_ms is when
# the last screenshot began.
shot_until() {
    for _ in $(seq 120); do
        shot_ms=$(now_ms)
        shot "$1"
        "$2" "$1" && return 0
        sleep 0.5
    done
    return 1
}
# The bounding box of everything in a screenshot that is not black, as W H X Y.
lit_box() {
    convert "${shots:-$work}/$1.png" -bordercolor black -border 1 -format '%@' info: |
        sed 's/[x+]/ /g' | awk '{ print $1, $2, $3 - 1, $4 - 1 }'
}
# How many pixels of a box (W H X Y) of a screenshot are of the colour r,g,b.
count_colour() {
    local r g b
    IFS=, read -r r g b <<<"$6"
    convert "${shots:-$work}/$1.png" -crop "$2x$3+$4+$5" +repage -fill black +opaque "rgb($r,$g,$b)" \
        -fill white -opaque "rgb($r,$g,$b)" -format '%[fx:int(mean*w*h+0.5)]' info:
}
# A screenshot's pixel at X Y, as r,g,b.
pixel() {
    convert "${shots:-$work}/$1.png" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

# The guide's path as the stepper makes it, in the window's own units, on a screen of W H for a
# guide of GW GH: a line "TICK LEFT TOP" for each tick of a run, the last one its end at 0 0.
guide_path() {
    awk -v w="$1" -v h="$2" -v gw="$3" -v gh="$4" 'BEGIN {
        l = 0; t = 0; drop = 0; phase = 0
        for (tick = 1; ; tick++) {
            if (phase == 0) { l += 5; if (l > w - gw) { l = w - gw; phase = 1; drop = 0 } }
            else if (phase == 1) {
                t += 5; drop += 5
                if (t > h) { print tick, 0, 0; exit }
                if (drop > gh) { t -= drop - gh; phase = (l != 0) ? 2 : 0 }
            } else { l -= 5; if (l < 0) { l = 0; phase = 1; drop = 0 } }
            print tick, l, t
        }
    }'
}
# The tick of a path (as guide_path prints it) at which a screenshot shows the guide at X Y, in
# device pixels at SCALE (1 unless given); -1 where it is on no tick's place. Above 1, a place
# may be a unit off, as the window's units are rounded to pixels.
tick_at() {
    awk -v x="$2" -v y="$3" -v s="${4:-1}" 'BEGIN { tolerance = s > 1 ? s : 0 }
        function off(a, b) { return a > b ? a - b : b - a }
        off($2 * s, x) <= tolerance && off($3 * s, y) <= tolerance { print $1; found = 1; exit }
        END { if (!found) print -1 }' <<<"$1"
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# Presses Start on the resting window until it takes, for up to a minute: a click that comes
# before the window is ready is lost. Start empties the caption (Qt keeps the program's name in
# _NET_WM_NAME, but WM_NAME follows).
press_start() {
    local window=$1 x y _
    for _ in $(seq 60); do
        read -r x y _ < <(client_geometry "$window")
        xdotool mousemove $((x + 76)) $((y + 20)) click 1
        for _ in $(seq 50); do
            xprop -id "$window" WM_NAME | grep -q '"Wexmoor"' || return 0
            sleep 0.02
        done
    done
    return 1
}
# Waits up to a minute for the program started as program_pid to end.
ended() {
    for _ in $(seq 600); do kill -0 "$program_pid" 2>/dev/null || return 0; sleep 0.1; done
    return 1
}
# Gives input again until `condition` holds (checked for two seconds after each time), for up to
# a minute: input that comes before a window is ready for it is lost.
until_after() {
    local condition=$1
    shift
    for _ in $(seq 30); do
        "$@"
        for _ in $(seq 40); do
            "$condition" && return 0
            sleep 0.05
        done
    done
    return 1
}
