#!/usr/bin/env bash
# Runs a test program on one core shared with two busy loops, as on a loaded two-core laptop
# where the window's frames and ticks come late. The loops are ended however the test ends, and
# end themselves after the test's time limit should this script be killed outright.
#
#   loaded_core.sh PROGRAM [ARGS...]
set -uo pipefail

limit=600
# The last core this process may run on.
core=$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status | sed 's/.*[,-]//')
[[ $core =~ ^[0-9]+$ ]] || { echo "FAIL: no core to run on" >&2; exit 1; }

pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

for _ in 1 2; do
    taskset -c "$core" timeout "$limit" bash -c 'while :; do :; done' &
    pids+=($!)
done
echo "on core $core beside two busy loops"
# In the background, so that a signal to this script is handled while the test runs.
taskset -c "$core" "$@" &
test_pid=$!
pids+=($test_pid)
wait "$test_pid"
status=$?
pids=("${pids[@]:0:2}")
exit "$status"
