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
#
# Making the prefix and starting Wine's services are what can fail on a fresh
# or busy machine. Each is tried up to three times; Wine's own output goes to a
# log beside the prefix (PREFIX.log), and a step that fails every time is named
# on standard error with the log's last lines.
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
log=$WINEPREFIX.log
# A prefix is complete once this file is in it: a start that was interrupted
# or failed leaves a prefix without it, which is made anew.
complete=$WINEPREFIX/.tessaroo-complete
# The system DPI the prefix was given, when TESSAROO_WINE_DPI asked for one.
dpi_mark=$WINEPREFIX/.tessaroo-dpi
ATTEMPTS=3
# A first start takes about 15 s on a quiet machine and several times that on a
# busy one. An attempt still running after this long has hung: it is stopped
# and tried again.
ATTEMPT_LIMIT_S=600
# What a busy machine is given to catch up before the next attempt.
RETRY_PAUSE_S=5

if [ "${1:-}" = "--prefix" ]; then
    echo "$WINEPREFIX"
    exit 0
fi
if [ "${1:-}" = "--stop" ]; then
    "$wineserver" -k 2>/dev/null || true
    exit 0
fi

fail() {
    echo "wine.sh: $1" >&2
    if [ -s "$log" ]; then
        echo "wine.sh: Wine's output is in $log; its last lines:" >&2
        tail -n 25 "$log" | sed 's/^/    /' >&2
    fi
    exit 1
}

note() {
    echo "--- $(date '+%F %T') $*" >>"$log"
}

# Runs one step of Wine's start, its output appended to the log, until it
# succeeds or has failed ATTEMPTS times; after a failed attempt, runs CLEANUP.
#   try_step WHAT CLEANUP COMMAND [ARGS...]
try_step() {
    what=$1
    cleanup=$2
    shift 2
    attempt=1
    while :; do
        note "$what (attempt $attempt of $ATTEMPTS)"
        started=$(date +%s)
        status=0
        timeout "$ATTEMPT_LIMIT_S" "$@" </dev/null >>"$log" 2>&1 || status=$?
        elapsed=$(($(date +%s) - started))
        if [ "$status" -eq 0 ]; then
            note "$what: done in $elapsed s"
            return 0
        fi
        [ "$status" -eq 124 ] && note "$what: still running after $elapsed s, stopped" ||
            note "$what: failed with exit code $status after $elapsed s"
        $cleanup
        [ "$attempt" -ge "$ATTEMPTS" ] && return 1
        attempt=$((attempt + 1))
        sleep "$RETRY_PAUSE_S"
    done
}

# A folder that holds only what wineboot makes is an unfinished prefix, made
# anew; anything else there is not ours to remove.
remove_unfinished_prefix() {
    [ -e "$WINEPREFIX" ] || return 0
    for entry in "$WINEPREFIX"/* "$WINEPREFIX"/.[!.]*; do
        [ -e "$entry" ] || continue
        case ${entry##*/} in
        drive_c | dosdevices | *.reg | .update-timestamp | wineserver) ;;
        *) fail "$WINEPREFIX is no unfinished Wine prefix (it holds ${entry##*/}): remove it or set TESSAROO_WINEPREFIX" ;;
        esac
    done
    rm -rf "$WINEPREFIX" || fail "cannot remove the unfinished Wine prefix $WINEPREFIX"
}

stop_server() {
    "$wineserver" -k >>"$log" 2>&1 || true
}

# wineboot makes the prefix; its server writes the registry when it ends. A
# failed attempt stops the server, and with it whatever the attempt left
# running (nothing else uses a prefix that is being made).
make_prefix() {
    remove_unfinished_prefix
    : >"$log"
    try_step "making the Wine prefix $WINEPREFIX" stop_server sh -c '"$1" wineboot --init && "$2" -w && [ -f "$3" ]' \
        sh "$wine" "$wineserver" "$WINEPREFIX/system.reg" ||
        fail "making the Wine prefix $WINEPREFIX failed $ATTEMPTS times"
    : >"$complete"
}

# Wine reads the DPI when its server starts: it is set with the server down.
set_dpi() {
    stop_server
    try_step "setting the system DPI of $WINEPREFIX to $dpi" stop_server sh -c \
        '"$1" reg add "HKCU\\Control Panel\\Desktop" /v LogPixels /t REG_DWORD /d "$3" /f && "$2" -w' \
        sh "$wine" "$wineserver" "$dpi" ||
        fail "setting the system DPI of $WINEPREFIX to $dpi failed $ATTEMPTS times"
    echo "$dpi" >"$dpi_mark"
}

# Wine's services and desktop start with the first program and live as long as
# the server. They are started here, their output in the log: started by the
# program, they would hold its caller's pipe open (CTest waits for its end).
# The server may be running other tests' programs, so a failed attempt leaves
# it be.
start_services() {
    "$wineserver" -p"${TESSAROO_WINESERVER_PERSIST:-3}" >>"$log" 2>&1 || true
    try_step "starting Wine's services" : "$wine" cmd /c exit ||
        fail "starting Wine's services in $WINEPREFIX failed $ATTEMPTS times"
}

folder=$(dirname "$WINEPREFIX")
mkdir -p "$folder" 2>/dev/null || fail "cannot make the folder $folder for the Wine prefix"
( : >>"$log" ) 2>/dev/null || fail "cannot write in $folder, where the Wine prefix and its log go"
# The log keeps what the last starts said, not every start there ever was.
[ "$(wc -c <"$log")" -lt 1000000 ] || : >"$log"
# Parallel tests share the prefix: the first one makes it, the others wait.
exec 9>"$WINEPREFIX.lock"
flock 9
# A prefix made before the mark existed is complete when Wine's own update stamp is there.
[ -f "$complete" ] || { [ -f "$WINEPREFIX/.update-timestamp" ] && [ -f "$WINEPREFIX/system.reg" ]; } ||
    make_prefix
[ -z "$dpi" ] || [ "$(cat "$dpi_mark" 2>/dev/null)" = "$dpi" ] || set_dpi
start_services
flock -u 9
exec 9>&-

[ "${1:-}" = "--ready" ] && exit 0
exec "$wine" "$@"
