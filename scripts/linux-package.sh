#!/usr/bin/env bash
# Builds the Debian package, build/linux-package/wexmoor_<version>_<arch>.deb, with Debian's own
# tools from debian/, and checks it with lintian: any error or warning fails the build. The
# package is built from a copy of the sources under build/, so that the checkout gets no file
# outside build/.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${WEXMOOR_BUILD_DIR:-$root/build}
out=$build/linux-package

"$root/scripts/setup.sh" --package

# The project's version is the one in CMakeLists.txt, from which the build takes the window's
# label and the AppStream release. The package's version is the newest entry of
# debian/changelog, a dated record written by hand: the two must agree.
version=$(sed -n 's/^project(Wexmoor VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
changelog_version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
if [[ $changelog_version != "$version" ]]; then
    echo "The project is version $version, but debian/changelog's newest entry is" \
        "$changelog_version: add an entry for $version to it." >&2
    exit 1
fi

rm -rf "$out"
sources=$out/source/wexmoor-$version
mkdir -p "$sources"
# Everything but build output and the repository itself; a build folder of another name inside
# the checkout is left out too.
excludes=(--exclude=./build* --exclude=./.git --exclude=./.cache --exclude=./compile_commands.json)
case $build/ in
"$root"/*) excludes+=("--exclude=./${build#"$root"/}") ;;
esac
tar -C "$root" "${excludes[@]}" -cf - . | tar -C "$sources" -xf -

(cd "$sources" && dpkg-buildpackage -b --no-sign -Jauto)
mv "$out"/source/*.deb "$out"/

deb=$out/wexmoor_${version}_$(dpkg --print-architecture).deb
lintian --fail-on error,warning "$deb"
echo "package: $deb"
