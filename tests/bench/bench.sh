#!/usr/bin/env bash
# The Wine test bench of one build folder: Wine prefixes of its own (one at
# 96 DPI, copies at 120 and 144 DPI), a persistent wineserver for each and,
# when there is no X display, an Xvfb of its own that only this user can
# connect to. Only processes started here are ever stopped here.
#
#   bench.sh up   BUILD_DIR   create what is missing and start the servers
#   bench.sh down BUILD_DIR   stop what "up" started
#
# The bench lies in BUILD_DIR/wine-bench, or in the folder PELITRAVION_BENCH
# names; PELITRAVION_BENCH_DPIS lists the DPI settings it holds ("96 120
# 144" unless set; 96 is always among them); PELITRAVION_SCREEN sets the
# size of the Xvfb it starts (1600x1000 unless set). Its folder then holds:
#   display      the X display its programs use
#   xauthority   the key to that display, when the bench started its own
#                Xvfb: X clients need XAUTHORITY set to it
#
# tests/bench/wine-run.sh.in runs a program in the prefix of the DPI named
# by PELITRAVION_DPI (96 when unset).
set -u
action=${1:?usage: bench.sh up|down BUILD_DIR}
build=$(cd "${2:?usage: bench.sh up|down BUILD_DIR}" && pwd)
bench=${PELITRAVION_BENCH:-$build/wine-bench}
dpis=" ${PELITRAVION_BENCH_DPIS:-96 120 144} "
[[ $dpis == *" 96 "* ]] || dpis=" 96$dpis"
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

prefix_of() { [ "$1" = 96 ] && echo "$bench/prefix" || echo "$bench/prefix-$1"; }

in_prefix() {
    local dpi=$1
    shift
    WINEPREFIX=$(prefix_of "$dpi") LC_ALL=zh_CN.UTF-8 "$@"
}

wine_reg() {
    local dpi=$1
    shift
    in_prefix "$dpi" wine reg add "$@" /f >/dev/null 2>&1
}

make_prefixes() {
    local base
    base=$(prefix_of 96)
    if ! [ -f "$base/system.reg" ] || ! [ -f "$bench/prefix.ready" ]; then
        rm -rf "$bench"/prefix* "$bench"/*.ready
        mkdir -p "$bench"
        in_prefix 96 wineboot -i >/dev/null 2>&1
        # Without a window manager every hidden or destroyed top-level
        # window waits two seconds for one; unmanaged windows do not.
        wine_reg 96 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N
        wine_reg 96 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96
        in_prefix 96 wineserver -w
        touch "$bench/prefix.ready"
    fi
    local dpi
    for dpi in $dpis; do
        [ "$dpi" = 96 ] && continue
        [ -f "$bench/prefix-$dpi.ready" ] && continue
        rm -rf "$(prefix_of "$dpi")"
        cp -a "$base" "$(prefix_of "$dpi")"
        wine_reg "$dpi" 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi"
        in_prefix "$dpi" wineserver -w
        touch "$bench/prefix-$dpi.ready"
    done
}

free_display() {
    local n
    for n in $(seq 90 160); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { echo "$n"; return 0; }
    done
    return 1
}

# The key to display :N, a random cookie in a file only this user can
# read. It never appears on a command line.
make_key() {
    local cookie
    cookie=$(mcookie) || return 1
    (
        umask 077
        : > "$bench/xauthority" &&
            printf 'add :%s . %s\n' "$1" "$cookie" | xauth -q -f "$bench/xauthority" source -
    )
}

start_display() {
    rm -f "$bench/display" "$bench/xvfb.pid" "$bench/xauthority"
    if [ -n "${DISPLAY:-}" ]; then
        echo "$DISPLAY" > "$bench/display"
        return 0
    fi
    local n
    n=$(free_display) || { echo "bench: no free X display number" >&2; return 1; }
    # Without -auth an Xvfb lets every user of the machine in: screenshots
    # and input included.
    make_key "$n" || { echo "bench: no key for display :$n" >&2; return 1; }
    # An X server resets itself when its last client leaves, and refuses
    # connections while it does. Wine's desktop process, started anew when
    # a program follows the end of the last one, may open the display just
    # then: that desktop is left without a display driver, and no program
    # on it can make a window. A desktop session always keeps clients; this
    # server is told never to reset instead.
    setsid Xvfb ":$n" -auth "$bench/xauthority" -screen 0 "${PELITRAVION_SCREEN:-1600x1000}x24" -nolisten tcp -noreset \
        </dev/null >"$bench/xvfb.log" 2>&1 &
    echo $! > "$bench/xvfb.pid"
    local deadline=$((SECONDS + 20))
    until [ -e "/tmp/.X11-unix/X$n" ]; do
        [ $SECONDS -lt $deadline ] || { echo "bench: Xvfb :$n did not start" >&2; return 1; }
        sleep 0.1
    done
    echo ":$n" > "$bench/display"
}

start_server() {
    local dpi=$1
    # A persistent server saves most of each Wine start.
    in_prefix "$dpi" setsid wineserver -p </dev/null >/dev/null 2>&1
    # The first program of a server starts Wine's own services and its
    # desktop process, which then outlive it holding its standard streams:
    # start them here with none, so no test's output pipe stays open after
    # the test has ended, and so tests do not race to start them.
    in_prefix "$dpi" setsid wine cmd.exe /c exit 0 </dev/null >/dev/null 2>&1
    if [ -f "$bench/bench_warm_up.exe" ]; then
        in_prefix "$dpi" setsid wine "$bench/bench_warm_up.exe" </dev/null >/dev/null 2>&1 ||
            echo "bench: no window could be made on the display at $dpi DPI" >&2
    fi
}

case "$action" in
up)
    mkdir -p "$bench" && bench=$(cd "$bench" && pwd) || exit 1
    make_prefixes || exit 1
    start_display || exit 1
    # Wine's desktop process takes its display from the program that starts
    # it: every program started here must see the bench's display.
    DISPLAY=$(cat "$bench/display")
    export DISPLAY
    [ -f "$bench/xauthority" ] && export XAUTHORITY="$bench/xauthority"
    for dpi in $dpis; do start_server "$dpi"; done
    echo "bench: prefixes in $bench at" $dpis "DPI, display $DISPLAY"
    ;;
down)
    for prefix in "$bench"/prefix "$bench"/prefix-*; do
        [ -d "$prefix" ] && WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1
    done
    if [ -f "$bench/xvfb.pid" ]; then
        kill "$(cat "$bench/xvfb.pid")" 2>/dev/null
        rm -f "$bench/xvfb.pid"
    fi
    rm -f "$bench/display" "$bench/xauthority"
    ;;
*)
    echo "usage: bench.sh up|down BUILD_DIR" >&2; exit 2 ;;
esac
