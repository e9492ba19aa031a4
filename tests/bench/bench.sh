#!/usr/bin/env bash
# The Wine test bench of one build folder: a Wine prefix of its own, a
# persistent wineserver for it and, when there is no X display, an Xvfb of
# its own. Only processes started here are ever stopped here.
#
#   bench.sh up   BUILD_DIR   create what is missing and start the servers
#   bench.sh down BUILD_DIR   stop what "up" started
set -u
action=${1:?usage: bench.sh up|down BUILD_DIR}
build=$(cd "${2:?usage: bench.sh up|down BUILD_DIR}" && pwd)
bench="$build/wine-bench"
export WINEPREFIX="$bench/prefix"
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="


wine_reg() { LC_ALL=zh_CN.UTF-8 wine reg add "$@" /f >/dev/null 2>&1; }

make_prefix() {
    [ -f "$WINEPREFIX/system.reg" ] && [ -f "$bench/prefix.ready" ] && return 0
    rm -rf "$WINEPREFIX" "$bench/prefix.ready"
    mkdir -p "$bench"
    wineboot -i >/dev/null 2>&1
    # Without a window manager every hidden or destroyed top-level window
    # waits two seconds for one; unmanaged windows do not.
    wine_reg 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N
    wine_reg 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96
    wineserver -w
    touch "$bench/prefix.ready"
}

free_display() {
    local n
    for n in $(seq 90 160); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { echo "$n"; return 0; }
    done
    return 1
}

start_display() {
    rm -f "$bench/display" "$bench/xvfb.pid"
    if [ -n "${DISPLAY:-}" ]; then
        echo "$DISPLAY" > "$bench/display"
        return 0
    fi
    local n
    n=$(free_display) || { echo "bench: no free X display number" >&2; return 1; }
    setsid Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp </dev/null >"$bench/xvfb.log" 2>&1 &
    echo $! > "$bench/xvfb.pid"
    local deadline=$((SECONDS + 20))
    until [ -e "/tmp/.X11-unix/X$n" ]; do
        [ $SECONDS -lt $deadline ] || { echo "bench: Xvfb :$n did not start" >&2; return 1; }
        sleep 0.1
    done
    echo ":$n" > "$bench/display"
}

case "$action" in
up)
    mkdir -p "$bench"
    make_prefix || exit 1
    start_display || exit 1
    # Wine's desktop process takes its display from the program that starts
    # it: every program started here must see the bench's display.
    DISPLAY=$(cat "$bench/display")
    export DISPLAY
    # A persistent server saves most of each Wine start.
    setsid wineserver -p </dev/null >/dev/null 2>&1
    # The first program of a server starts Wine's own services, which then
    # outlive it holding its standard streams; start them here with none,
    # so no test's output pipe is kept open after the test has ended.
    # Its desktop process likewise, with one window made and destroyed.
    LC_ALL=zh_CN.UTF-8 setsid wine cmd.exe /c exit 0 </dev/null >/dev/null 2>&1
    if [ -f "$bench/bench_warm_up.exe" ]; then
        LC_ALL=zh_CN.UTF-8 setsid wine "$bench/bench_warm_up.exe" \
            </dev/null >/dev/null 2>&1 || echo "bench: no window could be made on the display" >&2
    fi
    echo "bench: prefix $WINEPREFIX, display $(cat "$bench/display")"
    ;;
down)
    wineserver -k >/dev/null 2>&1
    if [ -f "$bench/xvfb.pid" ]; then
        kill "$(cat "$bench/xvfb.pid")" 2>/dev/null
        rm -f "$bench/xvfb.pid"
    fi
    rm -f "$bench/display"
    ;;
*)
    echo "usage: bench.sh up|down BUILD_DIR" >&2; exit 2 ;;
esac
