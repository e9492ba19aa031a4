# The display of a machine without one, seen from a web browser: x11vnc
# serves the X display over VNC, and websockify serves noVNC's page and
# carries its connection on to that VNC server. Both listen on 127.0.0.1
# only, and VNC asks for a password made for this run, kept in a file only
# this user can read; no command line holds it.
#
# Source it, with DISPLAY and XAUTHORITY set for the display; then
#   rv_start FOLDER   starts both servers, their files in FOLDER; sets
#                     rv_address (the page to open, the password in it),
#                     rv_web_port and rv_vnc_port
#   rv_stop           stops them
# Every wait is bounded; only the servers started here are ever stopped.

rv_novnc=/usr/share/novnc
rv_pids=()

rv_fail() { echo "remote view: $*" >&2; }

# A port nothing listens on now, on 127.0.0.1.
rv_free_port() {
    /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

rv_listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# rv_launch LOG COMMAND...: COMMAND in a session of its own, so that a
# signal from the terminal reaches the run command alone.
rv_launch() {
    local log=$1
    shift
    setsid "$@" </dev/null >"$log" 2>&1 &
    rv_pids+=($!)
    rv_pid=$!
}

rv_start_vnc() {
    local folder=$1 attempt deadline
    for attempt in 1 2 3; do
        rv_vnc_port=$(rv_free_port) || return 1
        rv_launch "$folder/x11vnc.log" x11vnc -norc -display "$DISPLAY" -rfbauth "$folder/vnc-password" \
            -localhost -noipv6 -rfbport "$rv_vnc_port" -forever -shared -xkb
        # It names its port once it listens there.
        deadline=$((SECONDS + 20))
        while kill -0 "$rv_pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
            grep -qx "PORT=$rv_vnc_port" "$folder/x11vnc.log" && return 0
            sleep 0.1
        done
        rv_stop_one "$rv_pid"
    done
    rv_fail "x11vnc did not start: see $folder/x11vnc.log"
    return 1
}

rv_start_web() {
    local folder=$1 attempt deadline
    for attempt in 1 2 3; do
        rv_web_port=$(rv_free_port) || return 1
        rv_launch "$folder/websockify.log" websockify --web "$rv_novnc" "127.0.0.1:$rv_web_port" \
            "127.0.0.1:$rv_vnc_port"
        deadline=$((SECONDS + 20))
        while kill -0 "$rv_pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
            rv_listening "$rv_web_port" && return 0
            sleep 0.1
        done
        rv_stop_one "$rv_pid"
    done
    rv_fail "websockify did not start: see $folder/websockify.log"
    return 1
}

rv_start() {
    local folder=$1 password
    [ -f "$rv_novnc/vnc.html" ] || { rv_fail "noVNC is missing ($rv_novnc)"; return 1; }
    password=$("$(dirname "${BASH_SOURCE[0]}")/vnc_auth.py" new "$folder/vnc-password") || return 1
    rv_start_vnc "$folder" && rv_start_web "$folder" || return 1
    # The password rides in the fragment, which the browser keeps to itself:
    # the page reads it, the web server never sees it.
    rv_address="http://127.0.0.1:$rv_web_port/vnc.html?autoconnect=1&resize=scale#password=$password"
}

# rv_stop_one PID: its whole session, asked first, then made to go.
rv_stop_one() {
    local pid=$1 deadline=$((SECONDS + 5))
    kill -TERM -- "-$pid" 2>/dev/null
    while kill -0 -- "-$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.05; done
    kill -KILL -- "-$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}

rv_stop() {
    local pid
    for pid in "${rv_pids[@]}"; do rv_stop_one "$pid"; done
    rv_pids=()
}
