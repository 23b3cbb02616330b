# Sourced by the end-to-end scripts of the Windows program: besides x11_session.sh, a copy of
# the wine prefix that WINEPREFIX names, with a wine server of its own so that wine's desktop
# is this script's display, the program in a folder of its own, and screenshot helpers.
#
# Set before sourcing: program (the .exe), screen_w, screen_h, and optionally shots (where
# screenshots go, the scratch folder unless set) and dpi (the density wine reports, 96 unless set).
[[ -n ${WINEPREFIX:-} && -d ${WINEPREFIX:-} ]] || { echo "FAIL: WINEPREFIX names no prefix" >&2; exit 1; }
source "$(dirname "${BASH_SOURCE[0]}")/x11_session.sh"
shots=${shots:-$work}
mkdir -p "$shots"

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
template=$WINEPREFIX
export WINEPREFIX="$work/prefix" WINEDEBUG=-all LANG=C.UTF-8
# Without the users' temporary folders: the core's tests make and remove folders there in the
# original prefix meanwhile, and a copy that meets one vanishing would fail. For the same reason
# a folder that changed while it was read (tar's status 1) is no failure; 2 is.
mkdir -p "$WINEPREFIX"
(
    cd "$template"
    tar --exclude='./drive_c/users/*/Temp/*' --warning=no-file-changed --warning=no-file-removed \
        -cf - . || (($? == 1))
) | tar -xf - -C "$WINEPREFIX"
# The copy gets a wine server of its own, not the one the original names.
rm -f "$WINEPREFIX/wineserver"
[[ -f "$WINEPREFIX/system.reg" ]] || fail "the prefix has no registry written out yet"
if [[ ${dpi:-96} != 96 ]]; then
    # Wine's display density, as its configuration sets it, read when its desktop starts.
    sed -i "s/^\"LogPixels\"=dword:[0-9a-f]*/\"LogPixels\"=dword:$(printf '%08x' "$dpi")/" \
        "$WINEPREFIX/user.reg" "$WINEPREFIX/system.reg"
    grep -q "LogPixels\"=dword:$(printf '%08x' "$dpi")" "$WINEPREFIX/user.reg" ||
        fail "could not set the density to $dpi"
fi
stop_wine() {
    "$wineserver" -k </dev/null >/dev/null 2>&1 || true
    "$wineserver" -w </dev/null >/dev/null 2>&1 || true
}
trap 'stop_wine; cleanup' EXIT

start_x_server "${screen_w}x${screen_h}"
"$wineserver" -p </dev/null >/dev/null 2>&1

mkdir "$work/app"
cp "$program" "$work/app/wexmoor.exe"
settings="$work/app/wexmoor.INI"

start_program() {
    (cd "$work/app" && exec "$wine" wexmoor.exe) </dev/null >"$work/program.log" 2>&1 &
    program_pid=$!
    window=$(wait_for_window Wexmoor) || fail "no window appeared"
}

# How many pixels of a box (W H X Y) are of a colour given as r,g,b.
count_colour() {
    local r g b
    IFS=, read -r r g b <<<"$6"
    convert "$shots/$1.png" -crop "$2x$3+$4+$5" +repage -fill black +opaque "rgb($r,$g,$b)" \
        -fill white -opaque "rgb($r,$g,$b)" -format '%[fx:int(mean*w*h+0.5)]' info:
}
# The darkest grey level in a box (W H X Y), 0 black to 255 white.
darkest() {
    convert "$shots/$1.png" -crop "$2x$3+$4+$5" +repage -colorspace gray -format '%[fx:int(255*minima)]' info:
}
# Wine drops input that comes before a window is ready for it: the input is given again until
# the condition holds.
click_until() { until_after "$3" xdotool mousemove "$1" "$2" click 1; }
key_until() { until_after "$2" xdotool key "$1"; }
# Start empties the caption that wine shows as WM_NAME.
started() { ! xprop -id "$window" WM_NAME | grep -q '"Wexmoor"'; }
exited() { ! kill -0 "$program_pid" 2>/dev/null; }
