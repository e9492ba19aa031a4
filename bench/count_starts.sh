#!/usr/bin/env bash
# Counts the starts of Pelitravion that open no window: the program is
# started STARTS times, 8 at a time (BENCH_START_PARALLEL), each start in a
# folder of its own with the engine library beside it, in fresh Wine
# prefixes: copies of one made with "wineboot -i" in the build folder, a
# new copy every 5 rounds. Between rounds nothing of Wine runs for a moment,
# so Wine's desktop process ends and starts again as it does between a
# user's starts; meanwhile short X clients come and go on the display, as
# the tests' xdotool calls do. The display is the build's bench display.
#
#   count_starts.sh BUILD_DIR ENGINE_DLL STARTS WORK_DIR
#
# Prints every start that opened no window (its trace's first line) and,
# last, "result <failed> <starts>". PELITRAVION_EXE names another program
# file to start.
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
engine=$(realpath "$2")
starts=$3
work=$(mkdir -p "$4" && cd "$4" && pwd)
parallel=${BENCH_START_PARALLEL:-8}
program=${PELITRAVION_EXE:-$build/bin/Pelitravion.exe}
rounds_a_prefix=5
template="$build/bench-starts/template"

wine_path() { echo "Z:$1" | tr / '\\'; }
export WINEARCH=win32
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG=${WINEDEBUG:-fixme-all}
export DISPLAY=${DISPLAY:-$(cat "$build/wine-bench/display")}
# The bench's Xvfb lets in only the holders of its key.
if [ -f "$build/wine-bench/xauthority" ] && [ "$DISPLAY" = "$(cat "$build/wine-bench/display")" ]; then
    export XAUTHORITY="$build/wine-bench/xauthority"
fi

make_template() {
    [ -f "$template.ready" ] && return 0
    rm -rf "$template"
    mkdir -p "$template"
    WINEPREFIX="$template" wineboot -i >/dev/null 2>&1
    # As in the test bench: no window waits for a window manager.
    WINEPREFIX="$template" wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
        >/dev/null 2>&1
    WINEPREFIX="$template" wineserver -w
    touch "$template.ready"
}

# Short X clients, one after another, until the count ends.
x_clients() {
    command -v xprop >/dev/null || return 0
    while [ -e "$work/counting" ]; do
        xprop -root -len 1 _NET_SUPPORTED >/dev/null 2>&1
    done
}

make_template || exit 1
: > "$work/counting"
x_clients &
clients=$!
failed=0
counted=0
round=0
prefix=""
drop_prefix() {
    [ -n "$prefix" ] || return 0
    WINEPREFIX="$prefix" wineserver -k 2>/dev/null
    WINEPREFIX="$prefix" wineserver -w 2>/dev/null
    rm -rf "$prefix"
    prefix=""
}
finish() {
    rm -f "$work/counting"
    wait "$clients" 2>/dev/null
    drop_prefix
}
trap finish EXIT

while [ "$counted" -lt "$starts" ]; do
    if [ $((round % rounds_a_prefix)) = 0 ]; then
        drop_prefix
        prefix="$work/prefix"
        cp -a "$template" "$prefix"
    fi
    round=$((round + 1))
    batch=$((starts - counted < parallel ? starts - counted : parallel))
    out=$(WINEPREFIX="$prefix" LC_ALL=zh_CN.UTF-8 timeout 300 wine "$build/bin/bench/starts_counter.exe" \
        "$batch" "$parallel" "$(wine_path "$program")" "$(wine_path "$engine")" \
        "$(wine_path "$work/round-$round")" 2>>"$work/wine.txt" | tr -d '\r')
    echo "$out" | grep '^start ' | sed "s/^/round $round: /"
    set -- $(echo "$out" | awk '$1 == "result" { print $2, $3 }')
    failed=$((failed + ${1:-$batch}))
    counted=$((counted + batch))
    # Wine's desktop process ends a second after the last program of the
    # prefix; the next round starts about when it goes.
    sleep "$(awk -v r="$round" 'BEGIN { printf "%.2f", 1.2 + (r % 5) / 10 }')"
done
echo "result $failed $counted"
