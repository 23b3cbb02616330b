#!/usr/bin/env bash
# Installs the Debian packages that a command needs, and only those that are missing: a second
# call installs nothing and needs no network.
#
#   setup.sh                    building and running the program
#   setup.sh --test             also every test: the native, sanitizer and Windows suites
#   setup.sh --bench            the benchmarks, the Windows program's under wine included
#   setup.sh --windows-package  the Windows packages alone (no Qt)
#   setup.sh --package          the Debian package, built with Debian's own tools
set -euo pipefail

mode=${1:-}
program=(cmake ninja-build g++ qt6-base-dev fonts-ipafont-gothic libxcb1-dev libxcb-screensaver0-dev)
windows=(cmake ninja-build g++-mingw-w64-x86-64-posix)
debian_tools=(build-essential debhelper dpkg-dev lintian)
case $mode in
"") packages=("${program[@]}") ;;
--test)
    packages=("${program[@]}" "${windows[@]}" libgtest-dev googletest clang xvfb xauth x11-utils
        x11-xserver-utils suckless-tools xdotool openbox icewm fluxbox imagemagick valgrind
        dbus-daemon desktop-file-utils appstream wine64 nsis locales "${debian_tools[@]}"
        util-linux e2fsprogs)
    ;;
--bench)
    packages=("${program[@]}" "${windows[@]}" libbenchmark-dev xvfb xauth pkg-config libxcb1-dev
        libxcb-damage0-dev wine64)
    ;;
--windows-package) packages=("${windows[@]}" nsis zip) ;;
--package) packages=("${program[@]}" "${debian_tools[@]}") ;;
*)
    echo "usage: setup.sh [--test | --bench | --windows-package | --package]" >&2
    exit 2
    ;;
esac

sudo=()
if [[ $(id -u) -ne 0 ]]; then
    sudo=(sudo)
fi
needs_root() {
    if [[ ${#sudo[@]} -gt 0 ]] && ! command -v sudo >/dev/null; then
        echo "Installing $* needs root: run this as root, or install sudo first." >&2
        exit 1
    fi
}

is_installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

install_missing() {
    local missing=()
    for package in "$@"; do
        is_installed "$package" || missing+=("$package")
    done
    if [[ ${#missing[@]} -gt 0 ]]; then
        needs_root "${missing[*]}"
        echo "Installing: ${missing[*]}"
        if [[ -z "${apt_updated:-}" ]]; then
            "${sudo[@]}" apt-get update -q
            apt_updated=1
        fi
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
            apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
}

install_missing "${packages[@]}"

# libFuzzer and the sanitizers' runtime come with the runtime package of clang's own version.
if [[ $mode == --test ]]; then
    clang_major=$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)
    install_missing "libclang-rt-${clang_major}-dev"
fi
