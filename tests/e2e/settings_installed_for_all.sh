#!/usr/bin/env bash
# Installs the build into a prefix that root owns, as `sudo cmake --install` does, and runs the
# installed program as an ordinary user in an X server of its own: 終了 must close it and leave
# the speed in the user's own settings folder, made for that user alone; an administrator's file
# beside the program gives the starting speed and is left as it was.
#
#   settings_installed_for_all.sh BUILD_DIR
#
# Needs root, to own the prefix and to run the program as another user; skipped (77) otherwise.
set -euo pipefail

build=$1
[[ $(id -u) == 0 ]] || { echo "SKIP: needs root"; exit 77; }
source "$(dirname "${BASH_SOURCE[0]}")/x11_session.sh"
user=65534
chmod 755 "$work"
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
program="$prefix/bin/wexmoor"
[[ $(stat -c %u "$prefix/bin") == 0 ]] || fail "the prefix is not root's"

start_x_server 800x600

# The user's home, the user's own; nothing of it exists yet but the folder itself.
home="$work/home"
mkdir "$home"
chown "$user:$user" "$home"
chmod 700 "$home"

# Runs the installed program as the user, with the given environment on top of a bare one.
launch() {
    setpriv --reuid="$user" --regid="$user" --clear-groups \
        env -i DISPLAY="$DISPLAY" HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 \
        QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent "$@" "$program" \
        </dev/null >"$work/program.log" 2>&1 &
    program_pid=$!
    pids+=($program_pid)
    window=$(wait_for_window Wexmoor) || { cat "$work/program.log" >&2; fail "no window appeared"; }
    sleep 0.5
}

press_exit() {
    local x y
    read -r x y _ < <(client_geometry "$window")
    xdotool mousemove $((x + 76)) $((y + 52)) click 1
}

# The speed the slider shows is what the first save writes, so the bytes tell where it came from.
expect_file() { # FILE SPEED WHAT
    [[ -f $1 ]] || fail "$3: nothing at $1 (beside the program: $(ls -A "$prefix/bin"))"
    [[ $(od -An -c "$1") == "$(printf '[Wexmoor]\r\nSpeed=%s\r\n' "$2" | od -An -c)" ]] ||
        fail "$3: $1 holds $(od -An -c "$1")"
    [[ $(stat -c %u "$1") == "$user" ]] || fail "$3: $1 is not the user's"
    [[ $(stat -c %a "$(dirname "$1")") == 700 ]] || fail "$3: $(dirname "$1") is not the user's alone"
}

# --- No settings file anywhere: the default folder, ~/.config/wexmoor.
launch
shots=${WEXMOOR_SHOTS:-$work}
shot installed_for_all
press_exit
ended || fail "終了 did not end the program installed in a folder its user cannot write"
expect_file "$home/.config/wexmoor/wexmoor.INI" 100 "first close"
[[ $(stat -c %a "$home/.config") == 700 ]] || fail "~/.config was not made for the user alone"
[[ $(ls -A "$prefix/bin") == wexmoor ]] || fail "something was left beside the program: $(ls -A "$prefix/bin")"
echo "ok: 終了 closes it and leaves ~/.config/wexmoor/wexmoor.INI"

# --- An administrator's file beside the program, and XDG_CONFIG_HOME set: the starting speed
# comes from the file beside, the save goes to the user's folder, and the file beside is kept.
printf '[Wexmoor]\r\nSpeed=30\r\n' >"$prefix/bin/wexmoor.INI"
chmod 644 "$prefix/bin/wexmoor.INI"
config="$home/elsewhere"
launch XDG_CONFIG_HOME="$config"
press_exit
ended || fail "終了 did not end the program with an administrator's file beside it"
expect_file "$config/wexmoor/wexmoor.INI" 30 "administrator's default"
[[ $(od -An -c "$prefix/bin/wexmoor.INI") == "$(printf '[Wexmoor]\r\nSpeed=30\r\n' | od -An -c)" ]] ||
    fail "the administrator's file was changed"
echo "ok: the file beside gives the starting speed, the save goes to \$XDG_CONFIG_HOME/wexmoor"

# --- The user's own file, once there, is the one read: the administrator's is not.
printf '[Wexmoor]\r\nSpeed=45\r\n' >"$config/wexmoor/wexmoor.INI"
launch XDG_CONFIG_HOME="$config"
press_exit
ended || fail "終了 did not end the program with the user's own file"
expect_file "$config/wexmoor/wexmoor.INI" 45 "the user's own file"
echo "ok: the user's own file is read over the one beside"
echo "PASS"
