#!/usr/bin/env bash
# Runs a GoogleTest program of the Windows window under wine, on an X server of its own: the
# window needs a display. The program runs from a folder of its own, with its settings file, and
# its exit status is the test's.
#
#   windows_test_under_wine.sh TEST.exe [ARGUMENTS...]
#
# WINEPREFIX names a prefix made by wineboot; the test works on a copy of it.
set -euo pipefail

program=$1
shift
screen_w=800
screen_h=600
source "$(dirname "${BASH_SOURCE[0]}")/wine_session.sh"
# Into a file, not a pipe: a wine process started from it could hold a pipe open.
status=0
(cd "$work/app" && exec "$wine" wexmoor.exe "$@") </dev/null >"$work/test.log" 2>&1 || status=$?
tr -d '\r' <"$work/test.log"
exit "$status"
