#!/usr/bin/env bash
# Builds the installer around the Windows program and runs it under wine, silently, as an
# administrator's script would: for the current user (the default) and for all users. While the
# program runs, an install, an upgrade and an uninstall must refuse, with their exit code, and
# change nothing; once it is closed they succeed. The uninstaller takes everything away, a
# cut-off save's temporaries and the user's own settings folder included. The Apps entry's
# values, the version texts, the icon and the manifest are read back. Without administrator
# rights (simulated), for all users, the installer and the uninstaller refuse silently and start
# again as the administrator when shown. Last, the installer is gone through with Enter as a
# person would, with Wexmoor open: it asks for it to be closed, then installs and starts it from
# its last page.
#
#   windows_installer_under_wine.sh PROGRAM.exe INSTALLER.nsi README.txt VERSION
set -euo pipefail

program=$(realpath "$1")
script=$(realpath "$2")
readme=$(realpath "$3")
version=$4
screen_w=640
screen_h=480
source "$(dirname "${BASH_SOURCE[0]}")/wine_session.sh"

# Wine under load is slow: every wait below is up to a minute, and a run of the installer that
# has not ended in two minutes has hung.
wine_run() { timeout 120 "$wine" "$@" </dev/null >>"$work/wine.log" 2>&1; }
exit_code() {
    local status=0
    wine_run "$@" || status=$?
    echo "$status"
}
wait_until() {
    for _ in $(seq 600); do "$@" && return 0; sleep 0.1; done
    return 1
}
build_installer() {
    makensis -V2 -DVERSION="$2" -DPROGRAM="$3" -DREADME="$readme" -DOUTFILE="$1" "${@:4}" "$script" \
        >"$work/makensis.log" 2>&1 || fail "makensis: $(cat "$work/makensis.log")"
}

# --- The version texts: the Japanese ones must be UTF-16 as written, not read in another code
# page. In a version resource a key is followed by its NUL, up to two bytes of padding and the
# value.
utf16() { printf '%s' "$1" | iconv -f utf-8 -t utf-16le | od -An -v -tx1 | tr -s ' \n' ' ' | sed 's/^ //'; }
has_version_text() {
    od -An -v -tx1 "$1" | tr -s ' \n' ' ' | grep -qE " $(utf16 "$2")00 00 (00 00 )?$(utf16 "$3")00 00 "
}
build_installer "$work/wexmoor-setup.exe" "$version" "$program"
for file in "$program" "$work/wexmoor-setup.exe"; do
    has_version_text "$file" CompanyName "開発チーム" || fail "$(basename "$file") names no company"
    has_version_text "$file" LegalCopyright "(C) 開発チーム" || fail "$(basename "$file") has no copyright"
done
echo "ok: the program and the installer name the company and the copyright"

# The installer bears the program's icon, every picture of it byte for byte, and says in its
# manifest that it draws itself at the display's density.
icon="$(dirname "$script")/../wexmoor.ico"
pictures=$(od -An -tu2 -j4 -N2 "$icon" | tr -d ' ')
((pictures > 0)) || fail "no pictures in $icon"
check_icon() {
    local bytes size offset picture i
    bytes=$(od -An -v -tx1 "$1" | tr -s ' \n' ' ')
    for ((i = 0; i < pictures; i++)); do
        read -r size offset < <(od -An -tu4 -j$((6 + 16 * i + 8)) -N8 "$icon")
        picture=$(od -An -v -tx1 -j"$offset" -N"$size" "$icon" | tr -s ' \n' ' ')
        grep -qF -- "$picture" <<<"$bytes" || fail "$(basename "$1") lacks picture $((i + 1)) of the icon"
    done
}
check_icon "$work/wexmoor-setup.exe"
grep -aq '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true</dpiAware>' \
    "$work/wexmoor-setup.exe" || fail "the installer's manifest is not DPI-aware"
echo "ok: the installer has the program's $pictures pictures and a DPI-aware manifest"

# The new version, to upgrade to: another program file, so that the one installed tells which.
newer=99.1
cp "$program" "$work/wexmoor-newer.exe"
printf 'newer' >>"$work/wexmoor-newer.exe"
build_installer "$work/wexmoor-newer-setup.exe" "$newer" "$work/wexmoor-newer.exe"

user_dir=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n 1)
settings_dir="$user_dir/AppData/Roaming/Wexmoor"
user_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Wexmoor'
machine_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Wexmoor'
has_entry() { "$wine" reg query "$1" </dev/null >"$work/reg.log" 2>&1; }
no_entry() { ! has_entry "$1"; }
# A value of an entry as reg query prints it (a REG_DWORD as 0x...).
entry_value() {
    "$wine" reg query "$1" /v "$2" </dev/null 2>/dev/null | tr -d '\r' |
        awk -v name="$2" '$1 == name { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'
}
# reg query prints in the console's code page, where Japanese is lost: a text that may hold it
# is read from an export, which is UTF-16.
exported_value() {
    rm -f "$WINEPREFIX/drive_c/entry.reg"
    "$wine" reg export "$1" 'C:\entry.reg' /y </dev/null >/dev/null 2>&1 || return 0
    iconv -f utf-16 -t utf-8 "$WINEPREFIX/drive_c/entry.reg" | tr -d '\r' | sed -n "s/^\"$2\"=\"\(.*\)\"\$/\1/p"
}

# The entry for the Apps list: its publisher, version, folder and the folder's size in KiB.
check_entry() {
    local key=$1 folder=$2 expected_version=$3 bytes kib size
    has_entry "$key" || fail "no uninstall entry $key"
    [[ $(exported_value "$key" Publisher) == "開発チーム" ]] ||
        fail "publisher '$(exported_value "$key" Publisher)' in $key"
    [[ $(entry_value "$key" DisplayVersion) == "$expected_version" ]] ||
        fail "version '$(entry_value "$key" DisplayVersion)' in $key, not $expected_version"
    [[ $(entry_value "$key" InstallLocation) == "$("$wine" winepath -w "$folder" </dev/null 2>/dev/null)" ]] ||
        fail "install location '$(entry_value "$key" InstallLocation)' in $key"
    bytes=$(find "$folder" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
    kib=$((bytes / 1024))
    size=$(entry_value "$key" EstimatedSize)
    [[ $size == 0x* ]] || fail "no EstimatedSize in $key"
    ((size == kib || size == kib + 1)) || fail "EstimatedSize $((size)) KiB in $key, the folder holds $bytes bytes"
    echo "ok: $key: publisher 開発チーム, version $expected_version, EstimatedSize $((size)) KiB"
}
check_installed() {
    local folder=$1 packed=$2 entry=$3
    for file in wexmoor.exe README.txt uninstall.exe; do
        [[ -f "$folder/$file" ]] || fail "the installer left no $file in $folder"
    done
    cmp -s "$packed" "$folder/wexmoor.exe" || fail "the installed program is not the one packed"
    [[ -f "$entry" ]] || fail "no Start-menu entry $entry"
}

# Starts the wexmoor.exe of a folder and waits for its window.
start_wexmoor() {
    ("$wine" "$1/wexmoor.exe") </dev/null >"$work/program.log" 2>&1 &
    program_pid=$!
    window=$(wait_until_window) || fail "the program in $1 showed no window"
}
wait_until_window() {
    local found
    for _ in $(seq 600); do
        found=$(xdotool search --onlyvisible --name '^Wexmoor$' 2>/dev/null | head -n 1)
        [[ -n $found ]] && { echo "$found"; return 0; }
        sleep 0.1
    done
    return 1
}
close_program() {
    for _ in $(seq 60); do
        xdotool windowfocus "$window" key alt+F4 2>/dev/null || true
        for _ in $(seq 10); do exited && return 0; sleep 0.1; done
    done
    fail "Alt+F4 did not close the program"
}
running() { kill -0 "$program_pid" 2>/dev/null; }
# The process of a program the installer started: the wexmoor.exe of this test's prefix.
program_of_this_prefix() {
    local pid
    for pid in $(pgrep -f 'wexmoor\.exe' || true); do
        if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
            echo "$pid"
            return 0
        fi
    done
    return 1
}

# While the program runs, an uninstall in place (so that its exit code is the uninstaller's) must
# refuse with 2 and leave everything, the program running on. The folder is given by its short
# name: the uninstaller reads it only unquoted, and wine would quote one with a space.
short_name() {
    local short
    short=$("$wine" winepath -s "$("$wine" winepath -w "$1" </dev/null 2>/dev/null)" </dev/null 2>/dev/null)
    [[ -n $short && $short != *' '* ]] || fail "no short name for $1"
    echo "$short"
}
refuses_uninstall_while_running() {
    local folder=$1 key=$2 status short
    short=$(short_name "$folder")
    status=$(exit_code "$folder/uninstall.exe" /S "_?=$short")
    [[ $status == 2 ]] || fail "uninstalling while the program runs ended with $status, not 2 (124: it hung)"
    for file in wexmoor.exe README.txt uninstall.exe; do
        [[ -f "$folder/$file" ]] || fail "an uninstall refused while the program runs removed $file"
    done
    has_entry "$key" || fail "an uninstall refused while the program runs removed the entry"
    running || fail "the program ended during the refused uninstall"
    echo "ok: an uninstall while the program runs refuses with 2 and removes nothing"
}

# Leftovers: the program's settings beside it, a cut-off save's temporary (hidden: its name
# begins with a dot), and the user's own settings folder with the same two.
leave_settings() {
    local folder=$1
    printf '[Wexmoor]\r\nSpeed=7\r\n' >"$folder/wexmoor.INI"
    printf '[Wexm' >"$folder/.wexmoor.INI.Ab3dE6gH.tmp"
    mkdir -p "$settings_dir"
    printf '[Wexmoor]\r\nSpeed=9\r\n' >"$settings_dir/wexmoor.INI"
    printf '[Wexm' >"$settings_dir/.wexmoor.INI.x1Y2z3W4.tmp"
}
# The uninstaller as Apps starts it: it runs on from a copy of itself, so its work is waited for.
uninstall() {
    local folder=$1 key=$2 entry=$3 status
    status=$(exit_code "$folder/uninstall.exe" /S)
    [[ $status == 0 ]] || fail "the uninstaller ended with $status"
    gone() { [[ ! -e $folder && ! -e $entry && ! -e $settings_dir ]] && no_entry "$key"; }
    wait_until gone || true
    [[ ! -e $folder ]] || fail "the uninstaller left $(ls -A "$folder" | tr '\n' ' ')"
    [[ ! -e $entry ]] || fail "the uninstaller left the Start-menu entry"
    [[ ! -e $settings_dir ]] || fail "the uninstaller left the user's $(ls -A "$settings_dir" | tr '\n' ' ')"
    no_entry "$key" || fail "the uninstall entry stayed"
    echo "ok: the uninstaller removed the program, its entries, the temporaries and the user's settings"
}

# --- For the current user, the default.
folder="$user_dir/AppData/Local/Programs/Wexmoor"
entry="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Wexmoor.lnk"

# Wexmoor running from anywhere, here a copy unpacked from the zip, is seen by the mutex it
# holds: the installer refuses, installs nothing, and the program runs on.
start_wexmoor "$work/app"
status=$(exit_code "$work/wexmoor-setup.exe" /S)
[[ $status == 2 ]] || fail "installing while Wexmoor runs elsewhere ended with $status, not 2"
[[ ! -e $folder ]] || fail "an install refused while Wexmoor runs left $folder"
running || fail "the program ended during the refused install"
close_program
echo "ok: an install while Wexmoor runs from another folder refuses with 2"

status=$(exit_code "$work/wexmoor-setup.exe" /S)
[[ $status == 0 ]] || fail "the installer ended with $status"
check_installed "$folder" "$program" "$entry"
no_entry "$machine_key" || fail "an install for the current user wrote the machine's entry"
check_entry "$user_key" "$folder" "$version"
check_icon "$folder/uninstall.exe"
echo "ok: installed for $(basename "$user_dir") into AppData\\Local\\Programs\\Wexmoor, the uninstaller with the icon"

# An upgrade while the installed program runs refuses, silently, with 2, and changes nothing.
start_wexmoor "$folder"
status=$(exit_code "$work/wexmoor-newer-setup.exe" /S)
[[ $status == 2 ]] || fail "upgrading while the program runs ended with $status, not 2 (124: it hung)"
cmp -s "$program" "$folder/wexmoor.exe" || fail "an upgrade refused while the program runs replaced it"
[[ $(entry_value "$user_key" DisplayVersion) == "$version" ]] || fail "a refused upgrade changed the entry"
running || fail "the program ended during the refused upgrade"
echo "ok: an upgrade while the program runs refuses with 2 and changes nothing"
refuses_uninstall_while_running "$folder" "$user_key"

# Once the program is closed, the upgrade goes through, in the same folder.
close_program
status=$(exit_code "$work/wexmoor-newer-setup.exe" /S)
[[ $status == 0 ]] || fail "the upgrade after closing the program ended with $status"
check_installed "$folder" "$work/wexmoor-newer.exe" "$entry"
check_entry "$user_key" "$folder" "$newer"
echo "ok: upgraded once the program was closed"

leave_settings "$folder"
uninstall "$folder" "$user_key" "$entry"

# --- For all users: Program Files, the machine's entry and the shared Start menu.
folder="$WINEPREFIX/drive_c/Program Files/Wexmoor"
entry="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Wexmoor.lnk"
status=$(exit_code "$work/wexmoor-setup.exe" /S /AllUsers)
[[ $status == 0 ]] || fail "the installer for all users ended with $status"
check_installed "$folder" "$program" "$entry"
no_entry "$user_key" || fail "an install for all users wrote the user's entry"
check_entry "$machine_key" "$folder" "$version"
echo "ok: installed for all users into Program Files"

start_wexmoor "$folder"
refuses_uninstall_while_running "$folder" "$machine_key"
close_program
leave_settings "$folder"
uninstall "$folder" "$machine_key" "$entry"

# --- Without administrator rights. Under wine every process has them, so this installer, built
# for the test, takes a file's presence for their absence; starting again as the administrator
# removes it. Silently, for all users, it refuses with 740 and installs nothing.
not_administrator="$WINEPREFIX/drive_c/wexmoor-not-administrator"
build_installer "$work/wexmoor-user-setup.exe" "$version" "$program" \
    -DNOT_ADMINISTRATOR_WHILE='C:\wexmoor-not-administrator'
touch "$not_administrator"
status=$(exit_code "$work/wexmoor-user-setup.exe" /S /AllUsers)
# Wine hands the exit code on to Linux, which keeps its low byte.
[[ $status == $((740 % 256)) ]] ||
    fail "for all users without the rights, silently, the installer ended with $status, not 740 (its low byte $((740 % 256)))"
[[ ! -e $folder ]] || fail "the installer installed for all users without the rights"
[[ -e $not_administrator ]] || fail "the silent installer started again as the administrator"
echo "ok: silently, for all users without administrator rights, the installer refuses with 740"

# Shown, for all users, its first page asks, and Next starts it again as the administrator, where
# it goes on at the folder, in Program Files; its last page starts Wexmoor.
("$wine" "$work/wexmoor-user-setup.exe" /AllUsers) </dev/null >"$work/setup-user.log" 2>&1 &
setup_pid=$!
first_window=
for _ in $(seq 60); do
    first_window=$(xdotool search --onlyvisible --name '^Wexmoor セットアップ' 2>/dev/null | head -n 1) || true
    [[ -n $first_window ]] && break
    sleep 1
done
[[ -n $first_window ]] || fail "the installer showed no window"
for _ in $(seq 60); do
    kill -0 "$setup_pid" 2>/dev/null || break
    xdotool windowfocus "$first_window" key Return 2>/dev/null || true
    sleep 1
done
! kill -0 "$setup_pid" 2>/dev/null || fail "Next for all users did not hand over to an installer as the administrator"
[[ ! -e $not_administrator ]] || fail "the installer did not start again as the administrator"
[[ ! -e $folder ]] || fail "the installer without the rights installed"
for _ in $(seq 60); do
    [[ -n $(xdotool search --onlyvisible --name '^Wexmoor$' 2>/dev/null | head -n 1) ]] && break
    for shown in $(xdotool search --onlyvisible --name '^Wexmoor セットアップ' 2>/dev/null || true); do
        xdotool windowfocus "$shown" key Return 2>/dev/null || true
    done
    sleep 1
done
window=$(wait_until_window) || fail "the installer as the administrator did not start Wexmoor from its last page"
check_installed "$folder" "$program" "$entry"
check_entry "$machine_key" "$folder" "$version"
program_pid=$(program_of_this_prefix) || fail "no process of the program the installer started"
echo "ok: for all users the installer started again as the administrator, installed and started Wexmoor"
close_program

# Its uninstaller without the rights: silently (in place, for its own exit code) it refuses with
# 740 and removes nothing; shown, it starts again as the administrator and removes everything.
touch "$not_administrator"
status=$(exit_code "$folder/uninstall.exe" /S "_?=$(short_name "$folder")")
[[ $status == $((740 % 256)) ]] ||
    fail "uninstalling for all users without the rights, silently, ended with $status, not 740"
check_installed "$folder" "$program" "$entry"
has_entry "$machine_key" || fail "an uninstall without the rights removed the entry"
("$wine" "$folder/uninstall.exe") </dev/null >"$work/uninstall-user.log" 2>&1 &
uninstaller_windows() { xdotool search --onlyvisible --name '^Wexmoor アンインストール' 2>/dev/null || true; }
for _ in $(seq 90); do
    [[ ! -e $folder && -z $(uninstaller_windows) ]] && break
    for shown in $(uninstaller_windows); do
        xdotool windowfocus "$shown" key Return 2>/dev/null || true
    done
    sleep 1
done
[[ ! -e $not_administrator ]] || fail "the uninstaller did not start again as the administrator"
[[ ! -e $folder ]] || fail "the uninstaller as the administrator left $(ls -A "$folder" | tr '\n' ' ')"
[[ ! -e $entry ]] || fail "the uninstaller as the administrator left the Start-menu entry"
no_entry "$machine_key" || fail "the uninstaller as the administrator left the entry"
echo "ok: the uninstaller without the rights refuses silently with 740; shown, it starts again as the administrator"

# --- As a person installs, with Wexmoor open elsewhere: Enter takes the first page's default
# (for the current user) and the folder; then the installer asks for Wexmoor to be closed, in a
# box of its own, and installs nothing while it runs. Once 終了 has closed it, Enter on the box
# (Retry) installs, and Enter on the last page, whose box to start Wexmoor is ticked, starts it.
folder="$user_dir/AppData/Local/Programs/Wexmoor"
entry="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Wexmoor.lnk"
start_wexmoor "$work/app"
("$wine" "$work/wexmoor-setup.exe") </dev/null >"$work/setup-shown.log" 2>&1 &
setup_pid=$!
setup_windows() { xdotool search --onlyvisible --name '^Wexmoor セットアップ' 2>/dev/null || true; }
main_window=
box_window=
for _ in $(seq 60); do
    for shown in $(setup_windows); do
        if [[ -z $main_window ]]; then
            main_window=$shown
        elif [[ $shown != "$main_window" ]]; then
            box_window=$shown
        fi
    done
    [[ -n $box_window ]] && break
    [[ -n $main_window ]] && { xdotool windowfocus "$main_window" key Return 2>/dev/null || true; }
    sleep 1
done
[[ -n $box_window ]] || fail "the installer did not ask for Wexmoor to be closed"
[[ ! -e $folder ]] || fail "the installer installed while Wexmoor ran"
running || fail "the program ended while the installer asked"
read -r X Y _ _ < <(client_geometry "$window")
for _ in $(seq 60); do
    xdotool windowraise "$window" mousemove $((X + 76)) $((Y + 52)) click 1 2>/dev/null || true
    for _ in $(seq 10); do exited && break 2; sleep 0.1; done
done
exited || fail "終了 did not close the program while the installer asked"
[[ ! -e $folder ]] || fail "the installer installed before Retry"
program_window() { xdotool search --onlyvisible --name '^Wexmoor$' 2>/dev/null | head -n 1; }
for _ in $(seq 60); do
    [[ -n $(program_window) ]] && break
    if xdotool getwindowname "$box_window" >/dev/null 2>&1; then
        xdotool windowfocus "$box_window" key Return 2>/dev/null || true
    else
        xdotool windowfocus "$main_window" key Return 2>/dev/null || true
    fi
    sleep 1
done
window=$(wait_until_window) || fail "Retry and Enter on the last page did not start the program"
for _ in $(seq 600); do kill -0 "$setup_pid" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$setup_pid" 2>/dev/null || fail "the installer stayed after its last page"
status=0
wait "$setup_pid" || status=$?
[[ $status == 0 ]] || fail "the installer ended with $status"
check_installed "$folder" "$program" "$entry"
check_entry "$user_key" "$folder" "$version"
program_pid=$(program_of_this_prefix) || fail "no process of the program the installer started"
echo "ok: the installer asked while Wexmoor ran, installed after Retry and started it from its last page"
close_program
uninstall "$folder" "$user_key" "$entry"
echo "PASS"
