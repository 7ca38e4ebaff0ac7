# Shared by tools/x-session.sh and tools/wayland-session.sh, which source it:
# what every private desktop session has (a D-Bus session bus), how its
# processes are stopped, and how the command runs inside it.

# Stops the given processes: asked first, made after two seconds.
stop_processes() {
    for pid in "$@"; do kill "$pid" 2>/dev/null; done
    for pid in "$@"; do
        for _ in $(seq 40); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
        kill -9 "$pid" 2>/dev/null
    done
}

# A D-Bus session bus of the session's own: without one, GLib starts a bus for
# the first program that asks and leaves it running after that program has
# ended. Sets bus (its process) and exports DBUS_SESSION_BUS_ADDRESS.
start_session_bus() {
    bus_file=$(mktemp)
    dbus-daemon --session --nofork --print-address=3 3>"$bus_file" >/dev/null 2>&1 &
    bus=$!
    for _ in $(seq 200); do
        [ -s "$bus_file" ] && break
        sleep 0.05
    done
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$bus_file")
    rm -f "$bus_file"
    export DBUS_SESSION_BUS_ADDRESS
}

# Runs the command in the background, so that a trap can run while it goes on,
# and waits for it; sets command while it runs and status once it has ended.
run_command() {
    "$@" &
    command=$!
    wait "$command"
    status=$?
    command=""
}
