#!/bin/sh
# Installs the Debian packages that building, running and testing Tessaroo need.
# Idempotent: asks apt only for what is missing. Run as root (or with sudo).
#   tools/install-deps.sh          packages to build and play
#   tools/install-deps.sh --test   also what the tests need (X server, sanitizers, fuzzing)
#   tools/install-deps.sh --bench  what the benchmark compares against
#   tools/install-deps.sh --windows  what cross-builds, packs and tests the Windows game
# The test list has a headless Wayland session (sway with Xwayland; grim takes
# screenshots, wtype types, libwayland builds the tests' pointer), the encoders
# that remake the WebP/HEIC/AVIF fixtures and fuzz seeds, the decoders the tests
# compare against, and libheif's own decoders (libde265, dav1d, aom; x265 for
# heif-enc), named although libheif1 depends on them;
# and for the colour-space table the profiles (colord-data; icc-profiles-free and
# libgs-common to remake its fixtures) and exiftool.
set -eu

build="g++ cmake ninja-build pkg-config libjpeg62-turbo-dev libpng-dev zlib1g-dev
       libwebp-dev libheif-dev liblcms2-dev libwxgtk3.2-dev libgtk-3-dev libx11-dev libsdl2-dev
       xdg-utils
       fonts-dejavu-core"
test="libgtest-dev libgmock-dev xvfb xauth dbus openbox metacity xdotool
      imagemagick x11-utils clang python3 desktop-file-utils procps
      appstream dpkg-dev binutils-mingw-w64-x86-64 cpp
      webp libheif-examples libavif-bin colord-data icc-profiles-free libgs-common
      libimage-exiftool-perl python3-pyatspi at-spi2-core
      sway xwayland x11-xserver-utils grim wtype libwayland-dev libwayland-bin"
bench="libgdk-pixbuf-2.0-dev libvips-tools webp-pixbuf-loader heif-gdk-pixbuf"
windows="g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools
         libz-mingw-w64-dev cmake ninja-build meson nasm make pkg-config dpkg-dev
         wine64 nsis icoutils xvfb xauth dbus openbox xdotool imagemagick x11-utils
         python3 googletest libheif-examples libavif-bin webp colord-data
         libimage-exiftool-perl"

wanted=$build
[ "${1:-}" = "--test" ] && wanted="$build $test"
[ "${1:-}" = "--bench" ] && wanted="$bench"
[ "${1:-}" = "--windows" ] && wanted="$windows"

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
updated=""

# Installs those of the named packages that are not installed yet.
install_missing() {
    missing=""
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
            missing="$missing $p"
    done
    [ -z "$missing" ] && return 0
    echo "installing:$missing"
    [ -n "$updated" ] || $SUDO apt-get update -qq
    updated=yes
    # shellcheck disable=SC2086
    $SUDO apt-get install -y -qq --no-install-recommends $missing
}

# shellcheck disable=SC2086
install_missing $wanted

# The fuzzers link clang's own runtime, of the same major version as the clang
# the system installed.
if [ "${1:-}" = "--test" ]; then
    clang_major=$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)
    install_missing "libclang-rt-$clang_major-dev"
fi
