#!/usr/bin/env bash
# Puts settings files with odd bytes beside the real program, starts it in an X server of its
# own, presses Exit and reads back what it saved. A folder in the file's place must bring up the
# error box and keep the program running.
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

start_program() {
    "$work/app/wexmoor" </dev/null >"$work/program.log" 2>&1 &
    program_pid=$!
    pids+=($program_pid)
    window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Wexmoor$' | head -n 1) ||
        fail "no window appeared"
    sleep 0.3
}

press_exit() {
    local x y
    read -r x y _ < <(client_geometry "$window")
    xdotool mousemove $((x + 76)) $((y + 52)) click 1
}

ended() {
    for _ in $(seq 50); do kill -0 "$program_pid" 2>/dev/null || return 0; sleep 0.1; done
    return 1
}

# name | bytes given to printf | the speed it saves
cases=(
    'as written|[Wexmoor]\r\nSpeed=30\r\n|30'
    'bare LF line ends|[Wexmoor]\nSpeed=30\n|100'
    'lone CR line ends|[Wexmoor]\rSpeed=30\r|30'
    'spaces before the value|Speed=   150\r\n|150'
    'space after the value|Speed=150 \r\n|1'
    'end-of-file byte inside the value|Speed=15\x1a0\r\n|15'
    'hexadecimal all ones|Speed=$FFFFFFFF\r\n|1'
    'too slow|Speed=500|200'
    'other letter case, then hex|speed=50\r\nSpeed=0x32\r\n|50'
    'UTF-16 with a byte order mark|\xff\xfe[\0W\0\r\0\n\0S\0p\0e\0e\0d\0=\0\x33\0\x30\0|100'
    'binary junk|\x00\x01\x02\xff\xfe\r\n\x80Speed=7|100'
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

# A folder where the settings file should be: no file to read, and the save at Exit fails.
rm -f "$settings"
mkdir "$settings"
start_program
press_exit
box=$(timeout 5 xdotool search --sync --onlyvisible --name '^Wexmoor$' | grep -vx "$window" | head -n 1) ||
    fail "no error box after a failed save"
kill -0 "$program_pid" 2>/dev/null || fail "the program ended although the save failed"
import -window root "${WEXMOOR_SHOTS:-$work}/error_box.png"
echo "ok: a folder in the file's place brings up the error box and the program stays open"
# OK sits at the bottom right of the box.
read -r bx by bw bh < <(client_geometry "$box")
xdotool mousemove $((bx + bw - 50)) $((by + bh - 22)) click 1
sleep 0.3
xdotool search --onlyvisible --name '^Wexmoor$' | grep -qx "$box" && fail "OK did not close the box"
kill -0 "$program_pid" 2>/dev/null || fail "the program ended after the error box"
rmdir "$settings"
press_exit
ended || fail "Exit did not end the program once the folder was gone"
[[ -f "$settings" ]] || fail "nothing saved once the folder was gone"
echo "PASS"
