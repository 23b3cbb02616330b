#!/usr/bin/env bash
# Restarts a fast run again and again under wine, as a person who changes their mind would:
# Escape, then Start, in the middle of a run. Each new run must leave nothing of the old one:
# in every screenshot nothing is lit but the guide, on its path.
#
#   windows_restarts_under_wine.sh PROGRAM.exe SHOTS_DIR SPEED RESTARTS
set -euo pipefail

program=$1
shots=$2
speed=$3
restarts=$4
screen_w=640
screen_h=480
source "$(dirname "${BASH_SOURCE[0]}")/wine_session.sh"
printf '[Wexmoor]\r\nSpeed=%d\r\n' "$speed" >"$settings"

start_program
read -r X Y _ < <(client_geometry "$window")
click_until $((X + 76)) $((Y + 20)) started || fail "Start never took"
face=
path=$(guide_path "$screen_w" "$screen_h" 249 193)

# The panel lies at the top-left corner in the button face, above the guide.
panel_shown() {
    shot probe
    local colour
    colour=$(pixel probe 150 66)
    [[ $colour != "0,0,0" && $colour != "255,255,255" ]] && face=$colour
}
panel_hidden() { shot probe && [[ $(pixel probe 150 66) != "$face" ]]; }
# Nothing lit but the guide, whole where it lies on the screen, at a place of its path.
guide_alone() {
    local w h x y tick
    read -r w h x y < <(lit_box "$1")
    ((w == 249 && h == (screen_h - y < 193 ? screen_h - y : 193))) ||
        fail "$1: lit ${w}x${h} at $x,$y, not the guide alone"
    tick=$(tick_at "$path" "$x" "$y")
    ((tick >= 0)) || fail "$1: the guide at $x,$y is off its path"
    echo "$1: the guide alone at $x,$y (tick $tick)"
}

for n in $(seq "$restarts"); do
    # Some way into the run, a little further each time.
    sleep "0.$((n % 5 * 2))"
    key_until Escape panel_shown || fail "restart $n: Escape did not bring the panel back"
    click_until 76 20 panel_hidden || fail "restart $n: Start did not hide the panel"
    for m in 1 2 3; do
        shot "restart_${n}_$m"
        guide_alone "restart_${n}_$m"
    done
done
# The last run, to its end: the guide alone all the way, then at rest at the top-left.
for _ in $(seq 300); do
    shot last_run
    guide_alone last_run >/dev/null
    [[ "$(lit_box last_run)" == "249 193 0 0" ]] && break
    sleep 0.2
done
[[ "$(lit_box last_run)" == "249 193 0 0" ]] || fail "the last run did not end with the guide at rest"
echo "PASS: $restarts restarts at speed $speed, nothing left behind"
