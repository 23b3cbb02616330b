#!/usr/bin/env bash
# Builds the Debian package with the package command, in a folder of this test's own, and checks
# it: lintian finds no error and no warning; it holds the program and its files at their places,
# at the project's version; the program is hardened; the package depends on the package of every
# library the program needs, and apt finds those dependencies met. Then it is unpacked into a
# scratch root, not installed on this machine, and its program run from there once in an X server
# of its own: it shows its window, and 終了 ends it.
#
#   debian_package.sh SOURCE_DIR BUILD_DIR VERSION SHOTS_DIR
set -euo pipefail

source_dir=$1
build=$2
version=$3
shots=$4
source "$(dirname "${BASH_SOURCE[0]}")/x11_session.sh"
mkdir -p "$build" "$shots"

if ! WEXMOOR_BUILD_DIR=$build bash "$source_dir/scripts/linux-package.sh" >"$build/package.log" 2>&1; then
    tail -n 40 "$build/package.log"
    fail "the package command failed (its output is in $build/package.log)"
fi
deb=$build/linux-package/wexmoor_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || fail "no $deb"

lintian_output=$(lintian --fail-on error,warning "$deb" 2>&1) || {
    echo "$lintian_output"
    fail "lintian reports errors or warnings"
}
echo "$(lintian --version): no error, no warning"
[[ -z $lintian_output ]] || sed 's/^/    /' <<<"$lintian_output"

[[ $(dpkg-deb -f "$deb" Package) == wexmoor ]] || fail "the package is named $(dpkg-deb -f "$deb" Package)"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] ||
    fail "the package is version $(dpkg-deb -f "$deb" Version), the project $version"

contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for path in ./usr/bin/wexmoor ./usr/share/applications/org.wexmoor.Wexmoor.desktop \
    ./usr/share/metainfo/org.wexmoor.Wexmoor.metainfo.xml \
    ./usr/share/icons/hicolor/256x256/apps/wexmoor.png ./usr/share/man/man1/wexmoor.1.gz \
    ./usr/share/doc/wexmoor/copyright ./usr/share/doc/wexmoor/changelog.gz; do
    grep -qxF "$path" <<<"$contents" || fail "the package has no $path"
done

root=$work/root
dpkg -x "$deb" "$root"
program=$root/usr/bin/wexmoor
[[ $(identify -format '%wx%h' "$root/usr/share/icons/hicolor/256x256/apps/wexmoor.png") == 256x256 ]] ||
    fail "the icon is not 256x256"
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/org.wexmoor.Wexmoor.desktop")
[[ $exec_line == '"/usr/bin/wexmoor"' ]] || fail "the menu entry runs $exec_line"

# The hardening flags reached the compiler and the linker: a position-independent program with
# its relocations read-only and bound at start, and the stack protector's checks compiled in.
# (readelf's output is read whole: grep -q would end the pipe early.)
headers=$(readelf -hlW "$program")
dynamic=$(readelf -dW "$program")
symbols=$(readelf --dyn-syms -W "$program")
grep -q -E '^ *Type: *DYN' <<<"$headers" || fail "the program is not position-independent"
grep -q GNU_RELRO <<<"$headers" || fail "the program has no read-only relocations"
grep -q -E '\(FLAGS\).*BIND_NOW' <<<"$dynamic" || fail "the program's symbols are not bound at start"
grep -q __stack_chk_fail <<<"$symbols" || fail "the program has no stack protector"

# Every library the program needs comes from a package it depends on. The system's own packages
# are the ones the program was built and linked against.
! grep -q -E '\((RPATH|RUNPATH)\)' <<<"$dynamic" || fail "the program has a library search path of its own"
depends=" $(dpkg-deb -f "$deb" Depends | sed -e 's/([^)]*)//g' -e 's/[,|]/ /g') "
needed=$(sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' <<<"$dynamic")
[[ -n $needed ]] || fail "readelf found no library the program needs"
for library in $needed; do
    owners=$(dpkg -S "*/$library" 2>/dev/null | sed -n 's/^\([^:,]*\).*/\1/p' | sort -u)
    [[ -n $owners ]] || fail "no package holds $library"
    found=
    for owner in $owners; do
        [[ $depends == *" $owner "* ]] && found=$owner
    done
    [[ -n $found ]] || fail "$library comes from $owners, which the package does not depend on: Depends:$depends"
    echo "$library: from $found"
done
# apt, asked to install the package as the read-me says but only to simulate it, finds every
# dependency met at its version by what is installed. It takes no lock and writes no cache, so
# that it neither waits on nor disturbs the system's own package manager.
simulated=$(apt-get install --simulate --no-install-recommends -o Debug::NoLocking=1 \
    -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache= "$deb" 2>&1) ||
    fail "apt would not install the package: $simulated"
installs=$(grep '^Inst ' <<<"$simulated" || true)
[[ $installs == "Inst wexmoor "* && $(wc -l <<<"$installs") == 1 ]] ||
    fail "apt would install more than the package: $installs"

# The unpacked program, run as installed. The scratch root is this test's and writable, so the
# settings file is written beside the program.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$HOME"
start_x_server 1024x768
QT_QPA_PLATFORM=xcb "$program" </dev/null >"$work/program.log" 2>&1 &
program_pid=$!
pids+=($program_pid)
window=$(wait_for_window Wexmoor) || fail "no window appeared: $(cat "$work/program.log")"
sleep 0.5
shot installed_at_rest
read -r X Y WIDTH HEIGHT < <(client_geometry "$window")
echo "window ${WIDTH}x${HEIGHT} at $X,$Y"
((WIDTH >= 267 && WIDTH <= 269 && HEIGHT >= 310 && HEIGHT <= 312)) || fail "window ${WIDTH}x${HEIGHT}"
[[ $(pixel installed_at_rest $((X + 150)) $((Y + 66))) != "0,0,0" ]] || fail "the window is black"

xdotool mousemove $((X + 76)) $((Y + 52)) click 1
ended || fail "終了 did not end the program"
expected=$(printf '[Wexmoor]\r\nSpeed=100\r\n' | od -An -c)
[[ -f $root/usr/bin/wexmoor.INI ]] || fail "no settings file beside the program"
[[ $(od -An -c "$root/usr/bin/wexmoor.INI") == "$expected" ]] || fail "settings file: $(od -An -c "$root/usr/bin/wexmoor.INI")"
echo "PASS: $(basename "$deb")"
