#!/usr/bin/env bash
# Puts settings files beside the real program, starts it in an X server of its own, presses
# Exit and reads back what it saved. A huge entry must cost no time or memory to
# speak of. A folder, a FIFO or a link to a device in the file's place must bring up the error
# box (a FIFO and a device already at the start), never block, keep the program running and be
# left as it was.
#
#   settings_beside_program.sh PROGRAM
set -euo pipefail

program=$1
source "$(dirname "${BASH_SOURCE[0]}")/x11_session.sh"
start_x_server 800x600
export QT_QPA_PLATFORM=xcb
mkdir "$work/app"
cp "$program" "$work/app/wexmoor"
settings="$work/app/wexmoor.INI"

launch() {
    "$work/app/wexmoor" </dev/null >"$work/program.log" 2>&1 &
    program_pid=$!
    pids+=($program_pid)
}

# The main window: the visible "Wexmoor" window that is not a dialog.
wait_for_main_window() {
    for _ in $(seq 600); do
        for w in $(xdotool search --onlyvisible --name '^Wexmoor$' 2>/dev/null); do
            if ! is_box "$w"; then
                window=$w
                sleep 0.3
                return 0
            fi
        done
        sleep 0.1
    done
    fail "no window appeared"
}

start_program() {
    launch
    wait_for_main_window
}

is_box() {
    xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG
}

# The error box, within a minute.
wait_for_box() {
    for _ in $(seq 600); do
        for w in $(xdotool search --onlyvisible --name '^Wexmoor$' 2>/dev/null); do
            if is_box "$w"; then
                box=$w
                sleep 0.3
                return 0
            fi
        done
        sleep 0.1
    done
    return 1
}

# OK sits at the bottom right of the box.
press_ok() {
    local bx by bw bh
    read -r bx by bw bh < <(client_geometry "$box")
    xdotool mousemove $((bx + bw - 50)) $((by + bh - 22)) click 1
    for _ in $(seq 600); do
        xdotool search --onlyvisible --name '^Wexmoor$' | grep -qx "$box" || return 0
        sleep 0.1
    done
    fail "OK did not close the box"
}

peak_memory_kib() {
    awk '/^VmHWM:/ { print $2 }' "/proc/$program_pid/status"
}

press_exit() {
    local x y
    read -r x y _ < <(client_geometry "$window")
    xdotool mousemove $((x + 76)) $((y + 52)) click 1
}

# name | bytes given to printf | the speed it saves. The reader's own tests cover the bytes;
# these show a file read at the start, clamped by the slider and saved at Exit.
cases=(
    'as written|[Wexmoor]\r\nSpeed=30\r\n|30'
    'too slow, with no line end|Speed=500|200'
)
for entry in "${cases[@]}"; do
    IFS='|' read -r name bytes speed <<<"$entry"
    printf "$bytes" >"$settings"
    start_program
    press_exit
    ended || fail "$name: Exit did not end the program"
    expected=$(printf '[Wexmoor]\r\nSpeed=%s\r\n' "$speed" | od -An -c)
    actual=$(od -An -c "$settings")
    [[ "$actual" == "$expected" ]] || fail "$name: saved $actual"
    echo "ok: $name -> $speed"
done

# A "Speed=" entry followed by 2 GB of NUL bytes (a hole, so that it costs no disk), which end
# the value's text: the window comes as quickly and the program grows no more than for a small
# file.
printf 'Speed=15' >"$settings"
truncate -s 2G "$settings"
printf '\r\nSpeed=16' >>"$settings"
start_program
huge_peak=$(peak_memory_kib)
press_exit
ended || fail "huge entry: Exit did not end the program"
[[ $(od -An -c "$settings") == "$(printf '[Wexmoor]\r\nSpeed=16\r\n' | od -An -c)" ]] ||
    fail "huge entry: saved $(od -An -c "$settings" | head -c 200)"
rm -f "$settings"
start_program
small_peak=$(peak_memory_kib)
press_exit
ended || fail "Exit did not end the program"
echo "peak memory: ${small_peak} KiB without a settings file, ${huge_peak} KiB with the huge entry"
((huge_peak < small_peak + 20 * 1024)) || fail "the huge entry took $((huge_peak - small_peak)) KiB"
echo "ok: a 2 GB entry -> 16, the window within seconds"

# A device that reads zeros for ever: one of the test's own where it may make one.
device="$work/zero"
mknod "$device" c 1 5 2>/dev/null || device=/dev/zero

# name | makes it at $settings | true while it is as it was | refused at the start too
refused=(
    'a folder|mkdir "$settings"|[[ -d "$settings" ]]|no'
    'a FIFO|mkfifo "$settings"|[[ -p "$settings" ]]|yes'
    'a link to a device|ln -s "$device" "$settings"|[[ -L "$settings" && -c "$settings" ]]|yes'
)
for entry in "${refused[@]}"; do
    IFS='|' read -r name make unchanged at_start <<<"$entry"
    rm -f "$settings"
    eval "$make"
    shot="${WEXMOOR_SHOTS:-$work}/error_box_${name// /_}.png"
    launch
    if [[ $at_start == yes ]]; then
        wait_for_box || fail "$name: no error box at the start"
        import -window root "${shot%.png}_at_start.png"
        press_ok
    fi
    wait_for_main_window
    press_exit
    wait_for_box || fail "$name: no error box after a failed save"
    kill -0 "$program_pid" 2>/dev/null || fail "$name: the program ended although the save failed"
    import -window root "$shot"
    eval "$unchanged" || fail "$name: it was not left as it was"
    press_ok
    kill -0 "$program_pid" 2>/dev/null || fail "$name: the program ended after the error box"
    rm -rf "$settings"
    press_exit
    ended || fail "$name: Exit did not end the program once it was gone"
    [[ $(od -An -c "$settings") == "$(printf '[Wexmoor]\r\nSpeed=100\r\n' | od -An -c)" ]] ||
        fail "$name: nothing or the wrong bytes saved once it was gone"
    echo "ok: $name in the file's place brings up the error box, and the program stays open"
done
echo "PASS"
