#!/bin/sh
# Runs a Windows program under Wine (Debian's wine64) in Tessaroo's own Wine
# prefix, made on first use and kept outside the clone. CTest runs the Windows
# tests through it (the toolchain's emulator); the end-to-end tests start the
# game with it.
#   tools/windows/wine.sh PROGRAM.exe [ARGS...]
#   tools/windows/wine.sh --ready      only makes the prefix and starts its server
#   tools/windows/wine.sh --stop       stops the prefix's server and its programs
#   tools/windows/wine.sh --prefix     prints the prefix's folder
# The server stays up while a test session lasts (TESSAROO_WINESERVER_PERSIST,
# in seconds; 3 by default), so the prefix's own services do not start again
# for each program.
# TESSAROO_WINE_DPI (144 for 150 %, 192 for 200 %) runs the program on a
# desktop of that scale: in a prefix of its own, beside the plain one, whose
# system DPI (LogPixels) is that value.
set -eu
WINEPREFIX=${TESSAROO_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/tessaroo/wine}
dpi=${TESSAROO_WINE_DPI:-}
[ -n "$dpi" ] && WINEPREFIX="$WINEPREFIX-${dpi}dpi"
# No downloads of Mono or Gecko, which the game never needs; Wine's own
# messages only when asked for.
WINEDEBUG=${WINEDEBUG:--all}
WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

if [ "${1:-}" = "--prefix" ]; then
    echo "$WINEPREFIX"
    exit 0
fi
if [ "${1:-}" = "--stop" ]; then
    "$wineserver" -k 2>/dev/null || true
    exit 0
fi

# Parallel tests share the prefix: the first one makes it, the others wait.
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$wine" wineboot --init >/dev/null 2>&1
    "$wineserver" -w  # the registry is written when its server ends
fi
# Wine reads the DPI when its server starts: set it with the server down.
if [ -n "$dpi" ] && [ "$(cat "$WINEPREFIX/tessaroo-dpi" 2>/dev/null)" != "$dpi" ]; then
    "$wineserver" -k 2>/dev/null || true
    "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
    "$wineserver" -w
    echo "$dpi" >"$WINEPREFIX/tessaroo-dpi"
fi
"$wineserver" -p"${TESSAROO_WINESERVER_PERSIST:-3}" 2>/dev/null || true
# Wine's services and desktop start with the first program and live as long as
# the server. They are started here, with no output of the caller's: started by
# the program, they would hold its caller's pipe open (CTest waits for its end).
"$wine" cmd /c exit </dev/null >/dev/null 2>&1
flock -u 9
exec 9>&-

[ "${1:-}" = "--ready" ] && exit 0
exec "$wine" "$@"
