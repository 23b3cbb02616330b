#!/usr/bin/env bash
# Installs what is missing, makes a release build and starts the program. Its settings file,
# wexmoor.INI, is kept beside the executable in build/release/app/.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${WEXMOOR_BUILD_DIR:-$root/build}

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build/release" --target wexmoor
exec "$build/release/app/wexmoor"
