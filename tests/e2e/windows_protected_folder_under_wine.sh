#!/usr/bin/env bash
# Runs the Windows program under wine from a folder it cannot write, as in Program Files or on a
# read-only share: Exit must close it and leave the speed in %APPDATA%\Wexmoor\wexmoor.INI, the
# starting speed coming from an administrator's file beside the program, which is left as it was.
# Wine runs as root here, whom permissions do not stop: the folder is made immutable instead,
# which refuses root too, and so is the file beside it.
#
#   windows_protected_folder_under_wine.sh PROGRAM.exe SHOTS_DIR
#
# WINEPREFIX names a prefix made by wineboot; the test works on a copy of it.
set -euo pipefail

program=$1
shots=$2
screen_w=640
screen_h=480
source "$(dirname "${BASH_SOURCE[0]}")/wine_session.sh"
trap 'chattr -i "$work/app" "$settings" 2>/dev/null || true; stop_wine; cleanup' EXIT

# The user's own settings folder, as wine names it, on the Linux side.
appdata=$("$wine" cmd /c echo %APPDATA% </dev/null 2>/dev/null | tr -d '\r')
[[ $appdata == *:\\* ]] || fail "wine named no APPDATA: $appdata"
appdata_unix=$("$wine" winepath -u "$appdata" </dev/null 2>/dev/null | tr -d '\r')
appdata_unix=${appdata_unix%/}
[[ -d $appdata_unix ]] || fail "APPDATA ($appdata) is not at $appdata_unix"
own="$appdata_unix/Wexmoor/wexmoor.INI"
[[ ! -e $appdata_unix/Wexmoor ]] || fail "the prefix has a settings folder already"

# An administrator's file beside the program, then the folder and the file closed, to root as
# well: an immutable folder takes no new file, an immutable file no write.
printf '[Wexmoor]\r\nSpeed=5\r\n' >"$settings"
chattr +i "$work/app" "$settings" || fail "chattr cannot make the program's folder immutable here"
if touch "$work/app/probe" 2>/dev/null || (printf x >>"$settings") 2>/dev/null; then
    fail "the immutable folder or file can still be written"
fi

start_program
sleep 1
shot protected_folder
read -r X Y _ < <(client_geometry "$window")
click_until $((X + 76)) $((Y + 52)) exited || fail "Exit did not end the program in a folder it cannot write"
[[ -f $own ]] || fail "nothing at $own"
[[ $(od -An -c "$own") == "$(printf '[Wexmoor]\r\nSpeed=5\r\n' | od -An -c)" ]] ||
    fail "$own holds $(od -An -c "$own")"
[[ $(od -An -c "$settings") == "$(printf '[Wexmoor]\r\nSpeed=5\r\n' | od -An -c)" ]] ||
    fail "the file beside the program was changed"
[[ $(ls -A "$work/app") == "$(printf 'wexmoor.INI\nwexmoor.exe')" ]] ||
    fail "the program's folder changed: $(ls -A "$work/app")"
echo "ok: Exit closes it and leaves %APPDATA%\\Wexmoor\\wexmoor.INI, from the file beside it"

# The user's own file, once there, is the one read and saved.
printf '[Wexmoor]\r\nSpeed=150\r\n' >"$own"
start_program
read -r X Y _ < <(client_geometry "$window")
click_until $((X + 76)) $((Y + 52)) exited || fail "Exit did not end the program the second time"
[[ $(od -An -c "$own") == "$(printf '[Wexmoor]\r\nSpeed=150\r\n' | od -An -c)" ]] ||
    fail "the user's own file was not the one read: $(od -An -c "$own")"
echo "ok: the user's own file is read over the one beside"
echo PASS
