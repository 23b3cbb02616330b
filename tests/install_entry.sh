#!/usr/bin/env bash
# Installs the build into a prefix whose name has a space and other characters the desktop
# entry rules reserve, checks the menu entry and the AppStream file with their validators, and
# that the entry's Exec, read back by those rules, names the installed program.
#
#   install_entry.sh BUILD_DIR
set -euo pipefail

build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/My Programs \$HOME \"quoted\" 100%"

cmake --install "$build" --prefix "$prefix" >/dev/null
entry="$prefix/share/applications/org.wexmoor.Wexmoor.desktop"
metainfo="$prefix/share/metainfo/org.wexmoor.Wexmoor.metainfo.xml"
desktop-file-validate "$entry"
appstreamcli validate --no-net "$metainfo"
# Docks tie the program's windows to the entry by their X11 class.
grep -qx 'StartupWMClass=Wexmoor' "$entry" || { echo "FAIL: no StartupWMClass=Wexmoor in the entry"; exit 1; }

# Read Exec back: the string rule first (a doubled backslash is one), then the quoting rule.
exec_value=$(sed -n 's/^Exec=//p' "$entry")
unquoted=$(printf '%s' "$exec_value" | sed -e 's/\\\\/\\/g')
[[ $unquoted == \"*\" ]] || { echo "FAIL: Exec is not quoted: $exec_value"; exit 1; }
unquoted=${unquoted:1:${#unquoted}-2}
program=$(printf '%s' "$unquoted" | sed -e 's/\\\([\\"`$]\)/\1/g' -e 's/%%/%/g')
[[ $program == "$prefix/bin/wexmoor" ]] || { echo "FAIL: Exec names $program"; exit 1; }
[[ -x $program ]] || { echo "FAIL: $program is not there"; exit 1; }
echo "PASS: Exec=$exec_value"
