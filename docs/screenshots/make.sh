#!/usr/bin/env bash
# Takes the README's screenshots: Pelitravion on its built-in engine under
# the build's Wine bench, at 96 and 144 DPI, with four tabs open on the
# pages in pages/ (served on 127.0.0.1 by this script), the last one shown.
# Writes docs/pelitravion-96dpi.png and docs/pelitravion-144dpi.png.
#
#   bash docs/screenshots/make.sh [BUILD_DIR]
set -u
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=$(cd "${1:-${PELITRAVION_BUILD:-$top/build}}" && pwd)

cmake --build "$build" >/dev/null || { echo "screenshots: the build failed" >&2; exit 1; }
bench="$build/wine-bench"
bench_is_up() {
    [ -f "$bench/display" ] || return 1
    [ -f "$bench/xvfb.pid" ] && ! kill -0 "$(cat "$bench/xvfb.pid")" 2>/dev/null && return 1
    return 0
}
started_bench=0
server_pid=
finish() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
    [ "$started_bench" = 1 ] && "$top/tests/bench/bench.sh" down "$build"
}
trap finish EXIT
if ! bench_is_up; then
    "$top/tests/bench/bench.sh" up "$build" >/dev/null || exit 1
    started_bench=1
fi
export DISPLAY=${DISPLAY:-$(cat "$bench/display")}
if [ -f "$bench/xauthority" ] && [ "$DISPLAY" = "$(cat "$bench/display")" ]; then
    export XAUTHORITY="$bench/xauthority"
fi

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server --bind 127.0.0.1 --directory "$here/pages" "$port" >/dev/null 2>&1 &
server_pid=$!
base="http://127.0.0.1:$port"
for _ in $(seq 50); do
    python3 -c "import urllib.request; urllib.request.urlopen('$base/news.html')" 2>/dev/null && break
    sleep 0.1
done

program="Z:$build/bin/Pelitravion.exe"
status=0
for dpi in 96 144; do
    coproc driver {
        PELITRAVION_DPI=$dpi "$build/wine-run.sh" "$build/bin/docs/screenshot_driver.exe" "${program//\//\\}" \
            "$base/about.html" "$base/table.html" "$base/form.html" "$base/news.html" 2>/dev/null
    }
    line=
    while read -r -t 120 line <&"${driver[0]}"; do
        case "$line" in window*) break ;; esac
    done
    set -- $(echo "$line" | tr -d '\r')
    if [ "${1:-}" = window ]; then
        # A maximised window reaches past the screen by its frame; keep
        # what is on the screen.
        read -r screen_w screen_h < <(xdpyinfo 2>/dev/null | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')
        left=$(( $2 < 0 ? 0 : $2 )); upper=$(( $3 < 0 ? 0 : $3 ))
        width=$(( $4 - (left - $2) )); height=$(( $5 - (upper - $3) ))
        [ -n "${screen_w:-}" ] && width=$(( width > screen_w - left ? screen_w - left : width ))
        [ -n "${screen_h:-}" ] && height=$(( height > screen_h - upper ? screen_h - upper : height ))
        import -window root -crop "${width}x${height}+${left}+${upper}" +repage "$top/docs/pelitravion-${dpi}dpi.png"
        echo "screenshots: docs/pelitravion-${dpi}dpi.png (${width}x${height})"
    else
        echo "screenshots: no window at $dpi DPI" >&2
        status=1
    fi
    echo close >&"${driver[1]}"
    wait "$driver_PID" 2>/dev/null
done
exit $status
