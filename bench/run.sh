#!/usr/bin/env bash
# Measures Pelitravion and prints a table: start-up against a bare Win32
# program, the cost of many tabs on the probe engine, how many of many
# starts open no window, with each engine, the program file's size and
# imports, the built-in engine's frame rate and click-to-paint latency and
# its decoding of one frame;
# then a second table of the processes and memory that open tabs take on
# the built-in engine. Not a test: it prints figures and fails only
# when a measurement could not be taken.
#
#   bash bench/run.sh [BUILD_DIR]
#
# It builds what is missing and uses the build's Wine bench, starting it
# (and stopping it again afterwards) only when it is not already up.
# BENCH_ROUNDS (start-up rounds, 10), BENCH_TAB_REPEATS (runs a tab count,
# 3) and BENCH_STARTS (starts an engine, 500) change how long it takes.
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-${PELITRAVION_BUILD:-$top/build}}" && pwd)
bench="$build/wine-bench"
rounds=${BENCH_ROUNDS:-10}
tab_repeats=${BENCH_TAB_REPEATS:-3}
start_count=${BENCH_STARTS:-500}
tab_counts="50 400"
memory_tabs="1 5 10"

cmake --build "$build" >/dev/null || { echo "bench: the build failed" >&2; exit 1; }

bench_is_up() {
    [ -f "$bench/display" ] || return 1
    [ -f "$bench/xvfb.pid" ] && ! kill -0 "$(cat "$bench/xvfb.pid")" 2>/dev/null && return 1
    return 0
}
work=$(mktemp -d "$build/bench-run.XXXXXX")
started_bench=0
finish() {
    [ "$started_bench" = 1 ] && "$top/tests/bench/bench.sh" down "$build"
    rm -rf "$work"
}
trap finish EXIT
if ! bench_is_up; then
    "$top/tests/bench/bench.sh" up "$build" >/dev/null || exit 1
    started_bench=1
fi

wine_path() { echo "Z:$1" | tr / '\\'; }
wine_run() { "$build/wine-run.sh" "$@"; }
calc() { awk "BEGIN { printf \"%.${2:-1}f\", $1 }"; }
meets() { awk "BEGIN { print ($1) ? \"yes\" : \"NO\" }"; }

mkdir -p "$work/program" "$work/bare"
cp "$build/bin/Pelitravion.exe" "$build/bin/probes/probe/node.dll" "$work/program/"
cp "$build/bin/bench/bare_window.exe" "$build/bin/bench/bare_window_comctl.exe" "$work/bare/"
program=$(wine_path "$work/program/Pelitravion.exe")

echo "start-up: $rounds rounds each, alternating" >&2
startup=$(wine_run "$build/bin/bench/startup_timer.exe" "$rounds" "$program" \
    "$(wine_path "$work/bare/bare_window.exe")" "$(wine_path "$work/bare/bare_window_comctl.exe")" 2>&1 | tr -d '\r')
echo "$startup" | grep -v '^result' | sed 's/^/  /' >&2
startup_program=$(echo "$startup" | awk '$1 == "result" && $2 == "Pelitravion" { print $3 }')
startup_bare=$(echo "$startup" | awk '$1 == "result" && $2 == "bare" { print $3 }')
startup_comctl=$(echo "$startup" | awk '$1 == "result" && $2 == "bare-comctl" { print $3 }')

echo "tabs: N = $tab_counts, $tab_repeats runs each" >&2
tabs=$(wine_run "$build/bin/bench/tabs_timer.exe" "$program" "$tab_repeats" $tab_counts 2>&1 | tr -d '\r')
echo "$tabs" | grep -v '^result' | sed 's/^/  /' >&2
tab_cost() { echo "$tabs" | awk -v n="$1" -v col="$2" '$1 == "result" && $2 == n { print $col }'; }

declare -A failed_starts
for engine in probe built-in; do
    library="$build/bin/probes/probe/node.dll"
    [ "$engine" = built-in ] && library="$build/bin/node.dll"
    echo "starts, $engine engine: $start_count, ${BENCH_START_PARALLEL:-8} at a time, in fresh prefixes" >&2
    "$top/bench/count_starts.sh" "$build" "$library" "$start_count" "$work/starts-$engine" > "$work/starts-$engine.txt"
    grep -v '^result' "$work/starts-$engine.txt" | sed 's/^/  /' >&2
    failed_starts[$engine]=$(awk '$1 == "result" { print $2 " of " $3 }' "$work/starts-$engine.txt")
done

size=$(stat -c %s "$build/bin/Pelitravion.exe")
imports=$(i686-w64-mingw32-objdump -p "$build/bin/Pelitravion.exe" | awk '/DLL Name:/ { print $3 }')
system32="$bench/prefix/drive_c/windows/system32"
foreign=""
for dll in $imports; do
    ls "$system32" | grep -qix "$dll" || foreign="$foreign $dll"
done

echo "built-in engine: devtools_bench" >&2
engine=$(cd "$build/bin/devtools" && timeout 180 "$build/wine-run.sh" ./devtools_bench.exe 2>&1 | tr -d '\r')
echo "$engine" | sed 's/^/  /' >&2
fps=$(echo "$engine" | sed -n 's/.*: \([0-9.]*\) frames painted a second.*/\1/p')
click_mean=$(echo "$engine" | sed -n 's/^click to paint: \([0-9.]*\) ms on average.*/\1/p')
click_worst=$(echo "$engine" | sed -n 's/.* \([0-9.]*\) ms at worst.*/\1/p')

echo "built-in engine: devtools_frame_decode, one frame decoded before and now" >&2
frames=$(cd "$build/bin/devtools" && timeout 180 "$build/wine-run.sh" ./devtools_frame_decode.exe 2>&1 | tr -d '\r')
echo "$frames" | grep -v '^result' | sed 's/^/  /' >&2
frame_ms() { echo "$frames" | awk -v f="page-$1" -v way="$2" '$1 == "result" && $3 == f && $4 == way { print $6 }'; }

echo "built-in engine: devtools_tabs_memory, N = $memory_tabs" >&2
memory=$(cd "$build/bin/devtools" && timeout 300 "$build/wine-run.sh" ./devtools_tabs_memory.exe \
    "$(wine_path "$build/bin/Pelitravion.exe")" $memory_tabs 2>&1 | tr -d '\r')
echo "$memory" | grep -v -e '^result' -e '^|' | sed 's/^/  /' >&2

row() { printf '| %-44s | %14s | %-10s | %-4s |\n' "$@"; }
echo
row "measure" "value" "goal" "met"
row "--------------------------------------------" "--------------" "----------" "----"
if [ -n "$startup_program" ] && [ -n "$startup_bare" ]; then
    ratio=$(calc "$startup_program / $startup_bare" 2)
    row "start-up, Pelitravion (median ms)" "$startup_program" "" ""
    row "start-up, bare window (median ms)" "$startup_bare" "" ""
    row "start-up ratio" "$ratio" "<= 1.15" "$(meets "$ratio <= 1.15")"
    if [ -n "$startup_comctl" ]; then
        row "start-up, bare window + common controls (ms)" "$startup_comctl" "" ""
        row "  its ratio to the bare window" "$(calc "$startup_comctl / $startup_bare" 2)" "" ""
    fi
else
    row "start-up" "not measured" "" ""
fi
declare -A per_tab
for n in $tab_counts; do
    open=$(tab_cost "$n" 3)
    close=$(tab_cost "$n" 4)
    if [ -z "$open" ] || [ "$open" = 0.0 ]; then
        row "tabs, N=$n" "not measured" "" ""
        continue
    fi
    per_tab[$n]=$(calc "($open + $close) / $n" 2)
    row "tabs, N=$n: open (ms a tab)" "$(calc "$open / $n" 2)" "" ""
    row "tabs, N=$n: close (ms a tab)" "$(calc "$close / $n" 2)" "" ""
    row "tabs, N=$n: open and close (ms a tab)" "${per_tab[$n]}" "" ""
done
if [ -n "${per_tab[50]:-}" ] && [ -n "${per_tab[400]:-}" ]; then
    tab_ratio=$(calc "${per_tab[400]} / ${per_tab[50]}" 2)
    row "tabs, cost a tab at 400 / at 50" "$tab_ratio" "<= 3" "$(meets "$tab_ratio <= 3")"
fi
for engine in probe built-in; do
    failed=${failed_starts[$engine]:-}
    row "failed starts, $engine engine" "${failed:-not measured}" "0" "$([ -n "$failed" ] && meets "${failed%% *} == 0")"
done
row "program file size (KiB)" "$(calc "$size / 1024" 1)" "<= 160" "$(meets "$size <= 160 * 1024")"
row "imported DLLs" "$(echo $imports | wc -w)" "system" "$([ -z "$foreign" ] && echo yes || echo NO)"
for dll in $imports; do row "  $dll" "" "" ""; done
[ -n "$foreign" ] && row "  not in system32:$foreign" "" "" ""
row "built-in engine: frames a second" "${fps:-not measured}" "" ""
row "built-in engine: click to paint, mean (ms)" "${click_mean:-not measured}" "" ""
row "built-in engine: click to paint, worst (ms)" "${click_worst:-not measured}" "" ""
for size in 1200x700 1920x1080; do
    decode_before=$(frame_ms $size scalar-copy)
    decode_now=$(frame_ms $size engine)
    if [ -n "$decode_before" ] && [ -n "$decode_now" ]; then
        row "frame decode $size, before / now (ms)" "$decode_before / $decode_now" "" ""
        row "  now as fast as before" "$(calc "$decode_before / $decode_now" 2)x" "" ""
    else
        row "frame decode $size" "not measured" "" ""
    fi
done

echo
for engine in probe built-in; do
    echo "failed starts: ${failed_starts[$engine]:-not measured} ($engine engine)"
done

echo
echo "Processes and memory of open tabs on the built-in engine: Chromium's"
echo "process group and the browser's own Wine process, before, with N tabs"
echo "open on a small page, and after closing them again."
echo
memory_table=$(echo "$memory" | grep '^|')
if [ -n "$memory_table" ]; then
    echo "$memory_table"
    echo "$memory" | grep '^note:' | sed 's/^note: //'
else
    echo "not measured"
fi

# ---- built-in engine against Chromium alone ----
# Its own table, each figure beside its yardstick: bench/engine_against_chromium.sh.
echo "built-in engine against Chromium alone" >&2
engine_table=$("$top/bench/engine_against_chromium.sh" "$build" "$work/engine")
engine_ok=$?
echo
echo "$engine_table"
# ---- end of the built-in engine against Chromium alone ----

[ -n "$startup_program" ] && [ -n "${per_tab[400]:-}" ] && [ -n "$fps" ] && [ -n "$memory_table" ] &&
    [ -n "${failed_starts[probe]:-}" ] && [ -n "${failed_starts[built-in]:-}" ] && [ "$engine_ok" = 0 ]
