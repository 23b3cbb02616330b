#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the native build (core, window and
# end-to-end tests), the core under address and undefined-behaviour sanitizers with the fuzzer,
# and the Windows program with its tests, cross-built and run under wine.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${WEXMOOR_BUILD_DIR:-$root/build}
failed=()

"$root/scripts/setup.sh" --test || exit 1

suite() {
    local name=$1
    shift
    echo "=== $name"
    if ! "$@"; then
        failed+=("$name")
    fi
}

# Every switch is given, so that a build folder configured by hand before keeps none that
# would leave tests out. The tests run side by side, one for each core; each owns its files.
configure_build_test() {
    local dir=$1
    shift
    cmake -S "$root" -B "$dir" -G Ninja -DWEXMOOR_WARNINGS_AS_ERRORS=ON -DWEXMOOR_REQUIRE_ALL_TESTS=ON \
        -DBUILD_TESTING=ON -DWEXMOOR_X11_TESTS=ON -DWEXMOOR_BENCHMARKS=OFF "$@" >/dev/null &&
        cmake --build "$dir" &&
        (cd "$dir" && ctest --output-on-failure --timeout 600 -j "$(nproc)" | tee ctest.log)
}

rm -f "$build"/{native,sanitize,windows}/ctest.log
suite native configure_build_test "$build/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DWEXMOOR_CORE_ONLY=OFF -DWEXMOOR_FUZZ=OFF -DWEXMOOR_SANITIZERS=

suite sanitizers configure_build_test "$build/sanitize" -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_COMPILER=clang++ -DWEXMOOR_CORE_ONLY=ON -DWEXMOOR_FUZZ=ON \
    -DWEXMOOR_SANITIZERS=address,undefined

# Wine's background processes must not hold ctest's output open, or ctest waits for ever. The
# end-to-end test under wine works on a copy of this prefix, with a wine server of its own.
windows_suite() {
    export WINEPREFIX="$build/wine-prefix" WINEDEBUG=-all LANG=C.UTF-8
    local wineserver=/usr/lib/wine/wineserver
    mkdir -p "$WINEPREFIX"
    "$wineserver" -p </dev/null >/dev/null 2>&1
    /usr/lib/wine/wine64 wineboot -u </dev/null >/dev/null 2>&1
    # A server that ends writes the registry out, whole, for the copies to start from. Then
    # the prefix's services are started again, here, with nothing of ctest's to hold.
    "$wineserver" -k </dev/null >/dev/null 2>&1
    "$wineserver" -w </dev/null >/dev/null 2>&1
    "$wineserver" -p </dev/null >/dev/null 2>&1
    /usr/lib/wine/wine64 wineboot </dev/null >/dev/null 2>&1
    configure_build_test "$build/windows" -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DWEXMOOR_FUZZ=OFF \
        -DWEXMOOR_SANITIZERS=
    local status=$?
    "$wineserver" -k </dev/null >/dev/null 2>&1
    return $status
}
suite windows windows_suite

# One closing line over the three suites, from ctest's own summaries.
passed=0
failed_tests=0
for log in "$build"/{native,sanitize,windows}/ctest.log; do
    summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" 2>/dev/null | tail -n 1)
    if [[ $summary =~ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
        failed_tests=$((failed_tests + BASH_REMATCH[1]))
        passed=$((passed + BASH_REMATCH[2] - BASH_REMATCH[1]))
    fi
done

if [[ ${#failed[@]} -gt 0 ]]; then
    echo "Failed suites: ${failed[*]}"
    echo "tests: $passed passed, $failed_tests failed"
    exit 1
fi
echo "All suites passed: native, sanitizers, windows"
echo "tests: $passed passed, $failed_tests failed"
