#!/bin/sh
# Runs a command inside a private X server (Xvfb) with a window manager, both
# stopped afterwards, also when interrupted; the command's exit code is returned.
#   tools/x-session.sh [--wm openbox|metacity|xfwm4|i3|none] COMMAND [ARGS...]
# openbox is the default (the tests also use metacity and none); xfwm4 and i3 are
# there to measure by hand. Like a desktop session it has a D-Bus session bus of
# its own: without one, GLib starts a bus for the first program that asks and
# leaves it running after that program has ended.
set -u

wm=openbox
if [ "${1:-}" = "--wm" ]; then
    wm=$2
    shift 2
fi

. "$(dirname "$0")/session-common.sh"
xvfb="" bus="" manager="" command=""
stop_session() {
    # shellcheck disable=SC2086
    stop_processes $command $manager $bus $xvfb
}
trap 'stop_session; exit 130' INT
trap 'stop_session; exit 143' TERM HUP

display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 200); do
    [ -s "$display_file" ] && break
    sleep 0.05
done
DISPLAY=":$(cat "$display_file")"
rm -f "$display_file"
export DISPLAY GDK_GL=disable GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1

start_session_bus

wm_ready() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"
}

case $wm in
none) ;;
i3)
    config=$(mktemp)
    printf 'font pango:DejaVu Sans 8\n' >"$config"
    i3 -c "$config" >/dev/null 2>&1 &
    manager=$! ;;
*)
    "$wm" >/dev/null 2>&1 &
    manager=$! ;;
esac
if [ -n "$manager" ]; then
    for _ in $(seq 200); do
        wm_ready && break
        sleep 0.05
    done
fi

run_command "$@"

stop_session
exit $status
