#!/usr/bin/env bash
# Runs the built Pelitravion under the build's Wine bench, on the current
# display or on an Xvfb of its own when there is none; then the display is
# also served to web browsers on this machine (tools/remote_view.sh). The
# trace lines appear on standard output; what this script says goes to
# standard error. It ends with the browser's exit status.
#
#   browse.sh BUILD_DIR        (tools/run.sh builds first, then runs this)
#
# Ctrl+C, SIGTERM and the end of the terminal close the browser the way its
# close box does; the browser then ends as it does then, and only if it has
# not ended in time is it ended outright. A second signal does not wait.
set -u
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
build=$(cd "${1:?usage: browse.sh BUILD_DIR}" && pwd)
bench=${PELITRAVION_BENCH:-$build/wine-bench}
mkdir -p "$bench" && bench=$(cd "$bench" && pwd) || exit 1
export PELITRAVION_BENCH=$bench
wine_run="$build/wine-run.sh"
run_ctl="$build/bin/tools/run_ctl.exe"
program="$build/bin/Pelitravion.exe"
close_deadline_seconds=30
end_deadline_seconds=10

. "$here/remote_view.sh"

# What this script says. After the end of the terminal nobody reads it, and
# a write that fails must not stop the clean-up.
say() { echo "$*" >&2 2>/dev/null || true; }

signals=0
last_signal=0
on_signal() {
    signals=$((signals + 1))
    last_signal=$1
}
trap 'on_signal 2' INT
trap 'on_signal 15' TERM
trap 'on_signal 1' HUP
# The status of a run cut short before the browser started.
interrupted() { exit $((128 + last_signal)); }

# Every process of this run carries its id in its environment: the run
# can tell when the last of them has gone, whoever became its parent (Wine
# and Chromium leave their sessions). The scan itself goes without it.
run_id=$$-$SRANDOM
export PELITRAVION_RUN_ID=$run_id
# The processes of this run but this script, in $left ("" when none).
find_the_rest_of_this_run() {
    local found file pid
    found=$(env -u PELITRAVION_RUN_ID grep -lsxzF "PELITRAVION_RUN_ID=$run_id" /proc/[0-9]*/environ)
    left=
    for file in $found; do
        pid=${file#/proc/}
        pid=${pid%/environ}
        [ "$pid" = $$ ] || left+="$pid "
    done
}

umask 077
run=$(mktemp -d "${TMPDIR:-/tmp}/pelitravion-run.XXXXXX") || exit 1
bench_up=0
launcher=
finish() {
    rv_stop
    [ "$bench_up" = 1 ] && "$top/tests/bench/bench.sh" down "$build" >/dev/null 2>&1
    # What is left goes by itself: the engine's Chromium ends once the
    # browser's ends of its pipes have closed.
    local deadline=$((SECONDS + end_deadline_seconds))
    find_the_rest_of_this_run
    while [ -n "$left" ] && [ $SECONDS -lt $deadline ]; do
        sleep 0.1
        find_the_rest_of_this_run
    done
    [ -z "$left" ] || say "Still running after the browser: $left"
    rm -rf "$run"
}
trap finish EXIT

[ -z "${DISPLAY:-}" ] && remote=1 || remote=0
bench_up=1
if ! "$top/tests/bench/bench.sh" up "$build" >/dev/null; then
    [ "$signals" = 0 ] || interrupted
    exit 1
fi
[ "$signals" = 0 ] || interrupted
DISPLAY=$(cat "$bench/display")
export DISPLAY
[ -f "$bench/xauthority" ] && export XAUTHORITY="$bench/xauthority"
if [ "$remote" = 1 ] && ! rv_start "$run"; then
    [ "$signals" = 0 ] || interrupted
    exit 1
fi
[ "$signals" = 0 ] || interrupted

setsid "$wine_run" "$run_ctl" start "Z:$run/browser.pid" "Z:$program" </dev/null &
launcher=$!

say "Pelitravion on display $DISPLAY; close its window or press Ctrl+C to end."
if [ "$remote" = 1 ]; then
    say "Open in a web browser on this machine: $rv_address"
    say "From another machine: ssh -L $rv_web_port:127.0.0.1:$rv_web_port $(id -un)@$(hostname), then open the same address there; a VNC viewer finds the display at 127.0.0.1:$rv_vnc_port, with the same password."
fi

running() { kill -0 "$launcher" 2>/dev/null; }

# Until a signal comes or the browser ends. A wait returns early for a
# signal; the tick wakes it also for one that came just before it began.
while running && [ "$signals" = 0 ]; do
    sleep 1 &
    tick=$!
    wait -n "$launcher" "$tick"
    kill "$tick" 2>/dev/null
done

# wait_until SECONDS: polls until the browser has ended or, when a further
# signal comes, at once; fails at the deadline.
wait_until() {
    local deadline=$((SECONDS + $1)) seen=$signals
    while running; do
        [ $SECONDS -lt $deadline ] && [ "$signals" = "$seen" ] || return 1
        sleep 0.1
    done
}

windows_pid=
if running; then
    say "Closing Pelitravion..."
    deadline=$((SECONDS + 10))
    while running && [ ! -s "$run/browser.pid" ] && [ $SECONDS -lt $deadline ]; do sleep 0.05; done
    [ -s "$run/browser.pid" ] && windows_pid=$(tr -dc 0-9 <"$run/browser.pid")
    closed=0
    if [ -n "$windows_pid" ]; then
        "$wine_run" "$run_ctl" close "$windows_pid" 10000 </dev/null >/dev/null 2>&1 && closed=1
    fi
    if [ "$closed" = 1 ] && [ "$signals" = 1 ] && wait_until "$close_deadline_seconds"; then
        :
    elif running; then
        say "Pelitravion did not close; ending it."
        [ -n "$windows_pid" ] && "$wine_run" "$run_ctl" end "$windows_pid" </dev/null >/dev/null 2>&1
        if ! wait_until "$end_deadline_seconds"; then
            kill -KILL "$launcher" 2>/dev/null
        fi
    fi
fi

# The browser's own status: a wait cut short by a signal is asked again.
status=
while [ -z "$status" ]; do
    wait "$launcher"
    status=$?
    running && status=
done
exit "$status"
