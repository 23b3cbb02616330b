#!/usr/bin/env bash
# Builds the per-user installer around the Windows program and runs it under wine, silently: the
# program lands in the user's own program folder with a Start-menu entry and an uninstall entry
# of the user's, and the uninstaller takes all of it away again, the settings file included.
#
#   windows_installer_under_wine.sh PROGRAM.exe INSTALLER.nsi README.txt VERSION
set -euo pipefail

program=$(realpath "$1")
script=$(realpath "$2")
readme=$(realpath "$3")
version=$4
screen_w=320
screen_h=240
source "$(dirname "${BASH_SOURCE[0]}")/wine_session.sh"

makensis -V2 -DVERSION="$version" -DPROGRAM="$program" -DREADME="$readme" \
    -DOUTFILE="$work/setup.exe" "$script" >"$work/makensis.log" 2>&1 ||
    fail "makensis: $(cat "$work/makensis.log")"

user_dir=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n 1)
folder="$user_dir/AppData/Local/Programs/Wexmoor"
entry="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Wexmoor.lnk"
"$wine" "$work/setup.exe" /S </dev/null >"$work/setup.log" 2>&1 || fail "the installer failed"
for file in wexmoor.exe README.txt uninstall.exe; do
    [[ -f "$folder/$file" ]] || fail "the installer left no $file in the user's program folder"
done
cmp -s "$program" "$folder/wexmoor.exe" || fail "the installed program is not the one packed"
[[ -f "$entry" ]] || fail "no Start-menu entry"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Wexmoor'
has_uninstall_entry() { "$wine" reg query "$uninstall_key" </dev/null >"$work/reg.log" 2>&1; }
has_uninstall_entry || fail "no uninstall entry of the user's"
echo "ok: installed into $(basename "$user_dir")'s AppData\\Local\\Programs\\Wexmoor"

# A settings file the program left beside itself goes with it.
printf '[Wexmoor]\r\nSpeed=7\r\n' >"$folder/wexmoor.INI"
"$wine" "$folder/uninstall.exe" /S </dev/null >"$work/uninstall.log" 2>&1 || fail "the uninstaller failed"
# The uninstaller runs on from a copy of itself, so its work is waited for.
for _ in $(seq 600); do [[ -d $folder || -f $entry ]] || break; sleep 0.1; done
[[ ! -d $folder ]] || fail "the uninstaller left $(ls "$folder")"
[[ ! -f $entry ]] || fail "the uninstaller left the Start-menu entry"
! has_uninstall_entry || fail "the uninstall entry stayed"
echo "PASS"
