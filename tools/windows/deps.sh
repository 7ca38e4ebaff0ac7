#!/bin/sh
# Builds the libraries the Windows game links, as static libraries, from the
# Debian source packages pinned in tools/windows/versions, into a prefix outside
# the clone: ~/.cache/tessaroo/windows-<hash of the versions file>. A library
# already built there is kept, so a second run only checks. Installs the Debian
# packages it needs first (as root). Prints the prefix on its last line.
#   tools/windows/deps.sh
#   tools/windows/deps.sh --prefix    only prints the prefix
set -eu
here=$(cd "$(dirname "$0")" && pwd)
versions_file=$here/versions
toolchain=$here/toolchain.cmake

key=$(sha1sum "$versions_file" | cut -c1-12)
prefix=${TESSAROO_WINDOWS_PREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/tessaroo/windows-$key}
if [ "${1:-}" = "--prefix" ]; then
    echo "$prefix"
    exit 0
fi

"$here/../install-deps.sh" --windows
triple=x86_64-w64-mingw32
jobs=$(nproc)
mkdir -p "$prefix/stamps"
work=$(mktemp -d "${TMPDIR:-/tmp}/tessaroo-windows-deps.XXXXXX")
trap 'rm -rf "$work"' EXIT

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo

# apt-get source needs deb-src entries for Debian's archive; Debian 12 ships
# with deb entries only. They are added beside the deb entries, for Debian's
# own archives only (other archives may have no sources to offer).
ensure_sources() {
    apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -qx Sources && return 0
    echo "windows-deps: adding deb-src entries for Debian's archive"
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
            $SUDO tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
    fi
    if [ -f /etc/apt/sources.list ]; then
        sed -n 's/^deb \(.*debian.*\)/deb-src \1/p' /etc/apt/sources.list |
            $SUDO tee /etc/apt/sources.list.d/debian-src.list >/dev/null
    fi
    $SUDO apt-get update -qq
}

# The version pinned for a source package.
version_of() {
    awk -v p="$1" '$1 == p { print $2 }' "$versions_file"
}

# Unpacks a pinned source package (Debian's patches applied) and enters it.
unpack() {
    cd "$work"
    apt-get source -qq "$1=$(version_of "$1")" >"$work/source.log" 2>&1
    cd "$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
}

cmake_build() {
    cmake -S . -B build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DBUILD_SHARED_LIBS=OFF "$@" >"$work/configure.log" 2>&1
    cmake --build build -j "$jobs" >"$work/build.log" 2>&1
    cmake --install build >"$work/install.log" 2>&1
}

build_libjpeg_turbo() {
    cmake_build -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF
}

build_libpng1_6() {
    cmake_build -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DZLIB_USE_STATIC_LIBS=ON
}

build_libwebp() {
    cmake_build -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
        -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
        -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF
}

build_libde265() {
    cmake_build -DENABLE_SDL=OFF -DENABLE_DECODER=OFF -DENABLE_ENCODER=OFF
}

build_dav1d() {
    cat >"$work/cross.txt" <<EOF
[binaries]
c = '$triple-gcc'
ar = '$triple-ar'
strip = '$triple-strip'
windres = '$triple-windres'
pkg-config = 'pkg-config'
[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
EOF
    meson setup build --cross-file "$work/cross.txt" --prefix "$prefix" --libdir lib \
        --buildtype release --default-library static -Denable_tools=false \
        -Denable_tests=false >"$work/configure.log" 2>&1
    ninja -C build -j "$jobs" >"$work/build.log" 2>&1
    ninja -C build install >"$work/install.log" 2>&1
}

build_libheif() {
    cmake_build -DWITH_LIBDE265=ON -DWITH_DAV1D=ON -DWITH_AOM_DECODER=OFF \
        -DWITH_AOM_ENCODER=OFF -DWITH_X265=OFF -DWITH_RAV1E=OFF -DWITH_SvtEnc=OFF \
        -DWITH_EXAMPLES=OFF -DWITH_GDK_PIXBUF=OFF -DENABLE_PLUGIN_LOADING=OFF \
        -DBUILD_TESTING=OFF -DWITH_FUZZERS=OFF
}

# Little CMS alone: its tools (which would want libjpeg and libtiff) are not built.
build_lcms2() {
    ./configure --host=$triple --prefix="$prefix" --enable-static --disable-shared \
        --without-jpeg --without-tiff --without-zlib >"$work/configure.log" 2>&1
    make -C src -j "$jobs" install >"$work/build.log" 2>&1
    make -C include install >"$work/install.log" 2>&1
    make install-pkgconfigDATA >>"$work/install.log" 2>&1
}

# The game uses SDL's audio and its bitmap reader only: no rendering, game
# controllers or sensors (about 40 % of SDL's build). The video part stays: on
# Windows SDL's core refers to it.
build_libsdl2() {
    cmake_build -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_RENDER=OFF \
        -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
        -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF -DSDL_VULKAN=OFF -DSDL_RENDER_D3D=OFF -DSDL_XINPUT=OFF
}

# Only the parts of wx the game uses are built (a frame, a panel, static texts
# and boxes, buttons, the generic hyperlink, the message box, the file dialog,
# accelerators, bitmaps, the display's geometry), with precompiled headers: a
# third of the full library's compile time.
wx_unused="--disable-grid --disable-dataviewctrl --disable-treelist --disable-calendar
    --disable-datepick --disable-timepick --disable-animatectrl --disable-richtooltip
    --disable-bannerwindow --disable-commandlinkbutton --disable-editablebox --disable-filectrl
    --disable-fontpicker --disable-colourpicker --disable-dirpicker --disable-filepicker
    --disable-collpane --disable-headerctrl --disable-infobar --disable-notifmsg
    --disable-odcombobox --disable-bmpcombobox --disable-rearrangectrl --disable-searchctrl
    --disable-splitter --disable-wizarddlg --disable-tipdlg --disable-splash --disable-printarch
    --disable-postscript --disable-mdi --disable-mdidoc --disable-docview --disable-svg
    --disable-sound --disable-joystick --disable-help --disable-mshtmlhelp --disable-htmlhelp
    --disable-xrc --disable-sockets --disable-protocols --disable-url --disable-fs_inet
    --disable-ipc --disable-debugreport --disable-aboutdlg --disable-addremovectrl
    --disable-actindicator --disable-prefseditor --disable-taskbaricon --disable-toolbook
    --disable-treebook --disable-listbook --disable-choicebook --disable-richmsgdlg
    --disable-creddlg --disable-finddlg --disable-fontdlg --disable-numberdlg
    --disable-progressdlg --disable-busyinfo --disable-metafile --disable-dragimage
    --disable-uiactionsim --disable-fswatcher --disable-dialupman --disable-spellcheck
    --disable-gif --disable-pcx --disable-tga --disable-iff --disable-pnm --disable-tarstream
    --disable-fs_zip --disable-fs_archive --disable-arcstream"

build_wxwidgets3_2() {
    # Debian's source has wx's bundled image libraries removed: it uses the prefix's.
    # shellcheck disable=SC2086
    ./configure --host=$triple --prefix="$prefix" --with-msw --disable-shared --enable-pch \
        --with-libjpeg=sys --with-libpng=sys --with-zlib=sys --without-expat \
        --without-libtiff --with-regex=builtin --without-opengl --disable-webview \
        --disable-mediactrl --disable-richtext --disable-aui --disable-stc \
        --disable-propgrid --disable-ribbon --disable-html --disable-webrequest \
        --disable-secretstore --without-liblzma --disable-debug_info $wx_unused \
        CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib" >"$work/configure.log" 2>&1
    make -j "$jobs" >"$work/build.log" 2>&1
    make install >"$work/install.log" 2>&1
}

packages=$(awk '$1 != "recipe" && $1 !~ /^#/ && NF == 2 { print $1 }' "$versions_file")
total=$(echo "$packages" | wc -l)
n=0
for package in $packages; do
    n=$((n + 1))
    version=$(version_of "$package")
    stamp="$prefix/stamps/$package"
    if [ -f "$stamp" ]; then
        echo "windows-deps: [$n/$total] $package $version: already in the prefix"
        continue
    fi
    [ -n "${sources_ready:-}" ] || ensure_sources
    sources_ready=yes
    echo "windows-deps: [$n/$total] $package $version: building"
    started=$(date +%s)
    rm -rf "${work:?}"/*
    if ! (unpack "$package" && "build_$(echo "$package" | tr -- '-.' '__')"); then
        echo "windows-deps: $package failed; the last lines of its logs:" >&2
        tail -n 30 "$work"/*.log >&2 || true
        exit 1
    fi
    echo "$version" >"$stamp"
    echo "windows-deps: [$n/$total] $package $version: built in $(($(date +%s) - started)) s"
done
echo "$prefix"
