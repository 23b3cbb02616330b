#!/usr/bin/env bash
# Builds a release build of the benchmarks and prints their figures: the stepper alone, the
# window's tick fidelity and cost under Xvfb and offscreen, start-up time and memory beside a bare
# Qt window, the cost of a run beside a bare timerfd loop, a timer alone and the floor (the guide
# moved with xcb alone) on screens from 640x480 to 3840x2160 at 100% and 150%, and the Windows
# program's tick fidelity and cost under wine. WEXMOOR_BENCH_SIZES, _SCALES and _ROUNDS narrow
# the floor's table. Nothing here fails on a
# time; on a shared machine, compare figures taken in one run.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${WEXMOOR_BUILD_DIR:-$root/build}/bench
ticks=${WEXMOOR_BENCH_TICKS:-300}

"$root/scripts/setup.sh" --bench
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DWEXMOOR_BENCHMARKS=ON >/dev/null
cmake --build "$build" >/dev/null

echo "=== The stepper: whole runs, medians of 5"
"$build/bench/guide_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    2>/dev/null | grep -E "^Benchmark|median"

work=$(mktemp -d)
xserver=
sized_server=
wineserver=/usr/lib/wine/wineserver
# Only the wine server of this script's own prefix is ended, never one of the user's.
own_prefix=
cleanup() {
    [[ -n $own_prefix ]] && WINEPREFIX=$own_prefix "$wineserver" -k </dev/null >/dev/null 2>&1
    [[ -n $xserver ]] && kill "$xserver" 2>/dev/null
    [[ -n $sized_server ]] && kill "$sized_server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
# No screen saver: one that set in after ten minutes without input would blank the screen and
# paint it again, and the X server's CPU for it would fall on whatever was being measured.
no_saver=(-s 0 -dpms)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp "${no_saver[@]}" 3>"$work/display" \
    </dev/null >/dev/null 2>&1 &
xserver=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"

echo
echo "=== Under Xvfb (1024x768)"
QT_QPA_PLATFORM=xcb "$build/bench/tick_bench" fidelity "$ticks" 2>/dev/null
echo
QT_QPA_PLATFORM=xcb WEXMOOR_BENCH_XSERVER_PID=$xserver "$build/bench/tick_bench" cost 2>/dev/null
echo
echo "Start-up and memory:"
"$build/bench/first_frame" 9 "$build/app/wexmoor" "$build/bench/bare_window label" \
    "$build/bench/bare_window"

# The distance to the floor on screens of each size, at 100% and 150%, each on an X server of its
# own, so that the X server's CPU is counted for that screen alone.
for size in ${WEXMOOR_BENCH_SIZES:-640x480 1024x768 1920x1080 3840x2160}; do
    rm -f "$work/display-$size"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp "${no_saver[@]}" \
        3>"$work/display-$size" </dev/null >/dev/null 2>&1 &
    sized_server=$!
    for _ in $(seq 100); do [[ -s "$work/display-$size" ]] && break; sleep 0.05; done
    for scale in ${WEXMOOR_BENCH_SCALES:-1 1.5}; do
        echo
        echo "=== The run beside the floor under Xvfb ($size) at scale $scale"
        DISPLAY=":$(cat "$work/display-$size")" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale \
            WEXMOOR_BENCH_XSERVER_PID=$sized_server "$build/bench/floor_bench" \
            "$build/bench/floor_window" "${WEXMOOR_BENCH_ROUNDS:-5}" 2>/dev/null
    done
    kill "$sized_server"
    wait "$sized_server" 2>/dev/null || true
    sized_server=
done

echo
echo "=== Offscreen (1024x768)"
offscreen="offscreen:configfile=$root/bench/offscreen-1024x768.json"
QT_QPA_PLATFORM=$offscreen "$build/bench/tick_bench" fidelity "$ticks" 2>/dev/null
echo
QT_QPA_PLATFORM=$offscreen "$build/bench/tick_bench" cost 2>/dev/null

echo
echo "=== The Windows program under wine, on Xvfb (1024x768)"
win_build=${WEXMOOR_BUILD_DIR:-$root/build}/bench-windows
cmake -S "$root" -B "$win_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DWEXMOOR_BENCHMARKS=ON -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$win_build" --target win_tick_bench >/dev/null
# A prefix of its own, made with this display, so that wine's desktop is this screen.
export WINEPREFIX="$work/wine-prefix" WINEDEBUG=-all LANG=C.UTF-8
own_prefix=$WINEPREFIX
mkdir -p "$WINEPREFIX"
"$wineserver" -p </dev/null >/dev/null 2>&1
/usr/lib/wine/wine64 wineboot -u </dev/null >/dev/null 2>&1
server_pid=
for process in /proc/[0-9]*; do
    if [[ $(cat "$process/comm" 2>/dev/null) == wineserver* ]] &&
        tr '\0' '\n' <"$process/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then
        server_pid=${process#/proc/}
    fi
done
# Into a file, not a pipe: a wine process started from it could hold a pipe open.
WEXMOOR_BENCH_WINESERVER_PID=$server_pid /usr/lib/wine/wine64 "$win_build/bench/win_tick_bench.exe" \
    "${WEXMOOR_BENCH_SAMPLES:-5}" </dev/null >"$work/win_tick_bench.txt" 2>/dev/null
tr -d '\r' <"$work/win_tick_bench.txt"
