# Shell helpers for whole-program tests that use the X server: start the
# real Pelitravion.exe with the probe engine beside it in a fresh folder,
# wait for it, read its window tree through probe_ctl, click and type with
# xdotool, and collect its exit status. Every wait has a deadline; only
# the processes started here are ever stopped, by their process id.
#
# Source it, then call xs_init BUILD_DIR RUNS_FOLDER_NAME.

xs_failures=0
xs_pids=()

xs_init() {
    xs_build=$(cd "$1" && pwd)
    xs_runs="$xs_build/tests/program/$2"
    xs_wine_run="$xs_build/wine-run.sh"
    xs_probe_ctl="$xs_build/bin/program/probe_ctl.exe"
    rm -rf "$xs_runs"
    mkdir -p "$xs_runs"
    # The display the bench's Wine desktop runs on, whatever this shell has.
    local bench=${PELITRAVION_BENCH:-$xs_build/wine-bench}
    DISPLAY=$(cat "$bench/display" 2>/dev/null) ||
        { echo "no bench display: run tests/bench/bench.sh up first" >&2; exit 1; }
    export DISPLAY
    # The key of the bench's own Xvfb, when it started one.
    [ -f "$bench/xauthority" ] && export XAUTHORITY="$bench/xauthority"
    trap xs_stop_all EXIT
}

xs_fail() {
    echo "FAIL [${xs_name:-}]: $*" >&2
    xs_failures=$((xs_failures + 1))
}

xs_note() { echo "[${xs_name:-}] $*"; }

# Stops whatever is still running of what was started here.
xs_stop_all() {
    local pid
    for pid in "${xs_pids[@]}"; do
        kill -0 "$pid" 2>/dev/null || continue
        kill "$pid" 2>/dev/null
        local deadline=$((SECONDS + 3))
        while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.05; done
        kill -9 "$pid" 2>/dev/null
    done
}

# xs_start NAME [DPI]: the program in $xs_runs/NAME/app, started from
# $xs_runs/NAME/cwd, its standard output in $xs_runs/NAME/trace.txt.
xs_start() {
    xs_name=$1
    local dpi=${2:-96}
    xs_dir="$xs_runs/$xs_name"
    xs_app="$xs_dir/app"
    mkdir -p "$xs_app" "$xs_dir/cwd"
    cp "$xs_build/bin/Pelitravion.exe" "$xs_build/bin/probes/probe/node.dll" "$xs_app/"
    xs_log="$xs_app/probe.log"
    xs_trace="$xs_dir/trace.txt"
    (cd "$xs_dir/cwd" && exec env PELITRAVION_DPI="$dpi" "$xs_wine_run" "$xs_app/Pelitravion.exe" \
        >"$xs_trace" 2>"$xs_dir/wine.err" </dev/null) &
    xs_pid=$!
    xs_pids+=("$xs_pid")
    xs_dpi=$dpi
}

xs_ctl() { PELITRAVION_DPI=$xs_dpi "$xs_wine_run" "$xs_probe_ctl" "$@"; }

# Waits for the probe, the visible main window and its X window, viewable.
xs_wait_ready() {
    xs_ctl wait "$xs_app" 15000 >/dev/null || { xs_fail "the main window did not appear"; return 1; }
    xs_find_window 10 --pid "$xs_pid" --name '^Pelitravion$'
}

# xs_find_window SECONDS SEARCH...: waits for a visible X window that
# "xdotool search" finds with SEARCH and for it to be viewable; its id in
# $xs_window.
xs_find_window() {
    local deadline=$((SECONDS + $1))
    shift
    xs_window=""
    while [ -z "$xs_window" ]; do
        xs_window=$(xdotool search --onlyvisible "$@" 2>/dev/null | head -1)
        [ -n "$xs_window" ] && break
        [ $SECONDS -lt $deadline ] || { xs_fail "no X window of the program"; return 1; }
        sleep 0.05
    done
    until xwininfo -id "$xs_window" 2>/dev/null | grep -q 'Map State: IsViewable'; do
        [ $SECONDS -lt $deadline ] || { xs_fail "the X window never became viewable"; return 1; }
        sleep 0.05
    done
}

# Reads the window tree into $xs_snapshot.
xs_snap() {
    xs_snapshot=$(xs_ctl snapshot "$xs_app") || { xs_fail "no snapshot"; return 1; }
}

# xs_field LINE_PATTERN KEY: the value of KEY on the first snapshot line
# matching the extended regular expression LINE_PATTERN.
xs_field() {
    printf '%s\n' "$xs_snapshot" | grep -E -m1 "$1" | tr ' ' '\n' | sed -n "s/^$2=//p"
}

# xs_centre LINE_PATTERN: "X Y" of the line's centre field.
xs_centre() { xs_field "$1" centre | tr ',' ' '; }

# xs_close_button_of TAB: the centre of the close button lying where that
# tab's button belongs (right - 25, top + 2, 20 x 20).
xs_close_button_of() {
    local item left top right bottom
    item=$(xs_field "^tab index=$1 " rect)
    IFS=, read -r left top right bottom <<<"$item"
    [ -n "$right" ] || return 1
    xs_centre "^closebutton .* rect=$((right - 25)),$((top + 2)),$((right - 5)),$((top + 22)) "
}

# xs_click X Y: a real left click at a screen point of the program's
# window. Other programs' windows on the shared display may lie above it:
# it is raised first, and the point checked to be over it.
xs_click() {
    local x=$1 y=$2 deadline=$((SECONDS + 5)) pointer
    # Not "mousemove --sync": it waits for a motion that never comes when
    # the pointer is there already.
    while :; do
        xdotool windowraise "$xs_window"
        xdotool mousemove "$x" "$y"
        pointer=$(xdotool getmouselocation --shell | tr '\n' ' ')
        [ "$pointer" = "X=$x Y=$y SCREEN=0 WINDOW=$xs_window " ] && break
        [ $SECONDS -lt $deadline ] || { xs_fail "($x, $y) is not over the program's window: $pointer"; return 1; }
        sleep 0.05
    done
    xdotool click 1
}

# xs_wait_snap REGEX [SECONDS]: polls the window tree until a line
# matches.
xs_wait_snap() {
    local deadline=$((SECONDS + ${2:-5}))
    while :; do
        xs_snap && printf '%s\n' "$xs_snapshot" | grep -Eq "$1" && return 0
        [ $SECONDS -lt $deadline ] || { xs_fail "the window tree never showed /$1/"; return 1; }
        sleep 0.05
    done
}

# xs_wait_log LINE [SECONDS]: polls the probe's log until it holds the line.
xs_wait_log() {
    local deadline=$((SECONDS + ${2:-5}))
    until tr -d '\r' <"$xs_log" | grep -Fxq -- "$1"; do
        [ $SECONDS -lt $deadline ] || { xs_fail "the probe's log never showed \"$1\""; return 1; }
        sleep 0.05
    done
}

# xs_wait_focus: waits until the X input focus is on the program's window.
xs_wait_focus() {
    local deadline=$((SECONDS + 5))
    until [ "$(xdotool getwindowfocus 2>/dev/null)" = "$xs_window" ]; do
        [ $SECONDS -lt $deadline ] || { xs_fail "the program's window never got the keyboard"; return 1; }
        sleep 0.05
    done
}

# xs_wait_exit [SECONDS]: the program's exit status in $xs_status (killed
# and 255 at the deadline).
xs_wait_exit() {
    local deadline=$((SECONDS + ${1:-10}))
    while kill -0 "$xs_pid" 2>/dev/null; do
        if [ $SECONDS -ge $deadline ]; then
            xs_fail "still running at the deadline"
            kill "$xs_pid" 2>/dev/null
            sleep 0.5
            kill -9 "$xs_pid" 2>/dev/null
            break
        fi
        sleep 0.05
    done
    wait "$xs_pid"
    xs_status=$?
}

# xs_expect_ending OPEN_TABS: status 0, the trace ending with the tab set
# disposed of with OPEN_TABS tabs, the engine released exactly once.
xs_expect_ending() {
    [ "$xs_status" = 0 ] || xs_fail "exit status $xs_status, not 0"
    local expected="$xs_dir/expected-end.txt"
    printf 'clsWKE.Dispose()%12s %d\r\n' '' "$1" >"$expected"
    tail -c "$(stat -c %s "$expected")" "$xs_trace" | cmp -s - "$expected" ||
        xs_fail "the trace does not end with the dispose line for $1 tabs: $(tail -c 80 "$xs_trace" | od -An -c | tr -s ' ')"
    local lines
    lines=$(tr -d '\r' <"$xs_log")
    [ "$(printf '%s\n' "$lines" | tail -1)" = "detach free" ] || xs_fail "the probe's log does not end with \"detach free\""
    [ "$(printf '%s\n' "$lines" | grep -cx 'detach free')" = 1 ] || xs_fail "the engine was not released exactly once"
}

xs_finish() {
    if [ "$xs_failures" -gt 0 ]; then
        echo "$xs_failures failure(s); runs kept in $xs_runs" >&2
        exit 1
    fi
    echo "all passed"
}
