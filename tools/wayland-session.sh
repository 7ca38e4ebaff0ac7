#!/bin/sh
# Runs a command inside a private Wayland session: a headless sway compositor
# with Xwayland, as a desktop session has them (both WAYLAND_DISPLAY and DISPLAY
# set), and a D-Bus session bus; all stopped afterwards, also when interrupted.
# The command's exit code is returned.
#   tools/wayland-session.sh [--scale S] COMMAND [ARGS...]
# S is the output's scale (1 by default; 2, 1.5...). sway refuses to run as
# root: started by root, it runs as the unprivileged user tessaroo-session
# (made on first use), and the command runs as the caller, in the session's
# runtime folder. SWAYSOCK names the compositor's control socket.
set -u

scale=1
if [ "${1:-}" = "--scale" ]; then
    scale=$2
    shift 2
fi

runtime=$(mktemp -d "${TMPDIR:-/tmp}/tessaroo-wayland.XXXXXX")
. "$(dirname "$0")/session-common.sh"
compositor="" bus="" keyboard="" command=""
stop_session() {
    # shellcheck disable=SC2086
    stop_processes $command $keyboard $bus $compositor
    rm -rf "$runtime"
}
trap 'stop_session; exit 130' INT
trap 'stop_session; exit 143' TERM HUP

as_user=""
if [ "$(id -u)" -eq 0 ]; then
    id tessaroo-session >/dev/null 2>&1 ||
        useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin tessaroo-session
    chown tessaroo-session "$runtime"
    as_user="runuser -u tessaroo-session --"
fi
chmod 700 "$runtime"

# The session's own settings: one output of the given scale, Xwayland started
# with the compositor, no bar, Alt+F4 the close command, as desktops bind it,
# and no frames drawn around windows: sway first shows a GTK window unframed
# and frames it a moment later, when GTK asks for the compositor's frames (an
# unframed window asks for them too), which moves its contents while they may
# already be clicked.
cat >"$runtime/config" <<EOF
output HEADLESS-1 resolution 1280x1024 scale $scale
xwayland force
bindsym Mod1+F4 kill
default_border none
default_floating_border none
EOF
chmod 644 "$runtime/config"

$as_user env -i PATH=/usr/local/bin:/usr/bin:/bin HOME=/nonexistent XDG_RUNTIME_DIR="$runtime" \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=1 \
    sway --config "$runtime/config" >"$runtime/sway.log" 2>&1 &
compositor=$!
# Once the compositor answers on its socket, it is asked for the DISPLAY it
# gives its own programs (Xwayland's), written where this script reads it, and
# to let the caller's X programs in, as they would be in the caller's own session.
answers() {
    socket=$(ls "$runtime"/sway-ipc.*.sock 2>/dev/null | head -n 1)
    [ -n "$socket" ] && SWAYSOCK=$socket swaymsg -t get_version >/dev/null 2>&1
}
for _ in $(seq 400); do
    answers && break
    kill -0 "$compositor" 2>/dev/null || break
    sleep 0.05
done
if answers; then
    # sway splits a command at semicolons: the steps go in a script of their own.
    printf '%s\n' "xhost +si:localuser:$(id -un) >/dev/null" \
        "echo \"\$DISPLAY\" >$runtime/display.tmp" "mv $runtime/display.tmp $runtime/display" \
        >"$runtime/announce"
    chmod 755 "$runtime/announce"
    SWAYSOCK=$socket swaymsg -q exec "$runtime/announce"
    for _ in $(seq 200); do
        [ -s "$runtime/display" ] && break
        sleep 0.05
    done
fi
if [ ! -s "$runtime/display" ]; then
    echo "wayland-session.sh: sway did not start; its output:" >&2
    cat "$runtime/sway.log" >&2
    stop_session
    exit 1
fi
XDG_RUNTIME_DIR=$runtime
WAYLAND_DISPLAY=$(cd "$runtime" && ls wayland-* | grep -v lock | head -n 1)
SWAYSOCK=$(ls "$runtime"/sway-ipc.*.sock | head -n 1)
DISPLAY=$(cat "$runtime/display")
export XDG_RUNTIME_DIR WAYLAND_DISPLAY SWAYSOCK DISPLAY
export GDK_GL=disable GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
unset GDK_BACKEND GDK_SCALE

start_session_bus

# A session's seat has a keyboard: a program that starts without one ignores
# the keys of one that comes later in its dialogs. This one types nothing and
# stays; the tests type with keyboards of their own (wtype) beside it.
wtype -s 86400000 &
keyboard=$!

run_command "$@"

stop_session
exit $status
