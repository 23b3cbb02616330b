#!/usr/bin/env bash
# Runs a Windows test program that needs windows of its own under wine, on an X server of its
# own with a copy of the wine prefix, as the end-to-end tests do; its exit status is the test's.
#
#   windows_test_on_display.sh TEST.exe [ARGUMENTS...]
set -euo pipefail

program=$1
shift
screen_w=640
screen_h=480
source "$(dirname "${BASH_SOURCE[0]}")/wine_session.sh"
status=0
"$wine" "$program" "$@" </dev/null || status=$?
exit "$status"
