#!/usr/bin/env bash
# Builds the Windows program (Release, one static wexmoor.exe) and packs it for users: a zip with
# the program and a short read-me, and, where makensis is there, an installer that puts it in
# %LOCALAPPDATA%\Programs\Wexmoor for the current user or in Program Files for all users. Both end
# up in build/windows-package/.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${WEXMOOR_BUILD_DIR:-$root/build}
release=$build/windows-release
out=$build/windows-package

"$root/scripts/setup.sh" --windows-package
cmake -S "$root" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$release" --target wexmoor
# The project's version, as the configure read it from CMakeLists.txt.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$release/CMakeCache.txt")
[[ -n $version ]] || { echo "no project version in $release/CMakeCache.txt" >&2; exit 1; }

rm -rf "$out"
stage=$out/Wexmoor-$version
mkdir -p "$stage"
x86_64-w64-mingw32-strip -o "$stage/wexmoor.exe" "$release/win/wexmoor.exe"
# The read-me in UTF-8 with CR LF line ends, which every Windows editor reads.
printf '\xef\xbb\xbf' >"$stage/README.txt"
sed 's/$/\r/' "$release/win/package/README.txt" >>"$stage/README.txt"

zip_file=$out/wexmoor-$version-windows-x64.zip
(cd "$out" && zip -q -X -r "$(basename "$zip_file")" "$(basename "$stage")")
echo "zip: $zip_file"

if command -v makensis >/dev/null; then
    installer=$out/wexmoor-$version-setup.exe
    makensis -V2 -DVERSION="$version" -DPROGRAM="$stage/wexmoor.exe" -DREADME="$stage/README.txt" \
        -DOUTFILE="$installer" "$root/win/package/wexmoor.nsi"
    echo "installer: $installer"
else
    echo "no installer: makensis is missing (Debian package nsis)"
fi
