#!/usr/bin/env bash
# Measures Pelitravion and prints a table of what a user waits for, each
# figure beside its yardstick (measured in the same run) with their ratio
# and the goal: start-up against a floor program with the same window and
# controls and against bare Win32 programs, an Add at tab 20 against one
# at tab 1, idle processor use with static tabs, the cost of many tabs,
# how many of many starts open no window, with each engine, the program
# file's size and imports, and the built-in engine's decoding of one
# frame against its decoding before; then a second table of the processes
# and memory that open tabs take on the built-in engine, and a third of
# the built-in engine against Chromium alone
# (bench/engine_against_chromium.sh, whose rounds it describes). Not a
# test: it prints figures and fails only when a measurement could not be
# taken.
#
#   bash bench/run.sh [BUILD_DIR]
#
# It builds what is missing and uses the build's Wine bench, starting it
# (and stopping it again afterwards) only when it is not already up. How
# long it takes:
#   BENCH_ROUNDS        start-up rounds, each program once a round (30)
#   BENCH_ADD_ROUNDS    fresh browsers that each Add up to tab 20 (5)
#   BENCH_TAB_REPEATS   runs a tab count, for the cost of 50 and 400 tabs (3)
#   BENCH_IDLE_ROUNDS   idle measurements an engine (3)
#   BENCH_IDLE_SECONDS  the length of one (10)
#   BENCH_STARTS        starts an engine, counting those without a window
#                       (500; about 3 minutes an engine; 0 leaves it out)
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-${PELITRAVION_BUILD:-$top/build}}" && pwd)
bench="$build/wine-bench"
rounds=${BENCH_ROUNDS:-30}
add_rounds=${BENCH_ADD_ROUNDS:-5}
tab_repeats=${BENCH_TAB_REPEATS:-3}
idle_rounds=${BENCH_IDLE_ROUNDS:-3}
idle_seconds=${BENCH_IDLE_SECONDS:-10}
start_count=${BENCH_STARTS:-500}
tab_counts="50 400"
add_counts="1 2 20"
idle_tabs=5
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
# The ratio a / b, or "" when either is missing or b is 0.
ratio_of() { [ -n "$1" ] && [ -n "$2" ] && awk "BEGIN { if ($2 != 0) printf \"%.2f\", $1 / $2 }"; }
# "limit, met" for a ratio that must stay at most limit; "limit" alone
# when there is no ratio.
at_most() { [ -n "$1" ] && echo "<= $2, $(meets "$1 <= $2")" || echo "<= $2"; }

# The figures table, one row a figure, kept in the order measured:
#   table_row LABEL MIN MEDIAN MAX YARDSTICK_LABEL YARDSTICK_MEDIAN RATIO GOAL
# MIN and MAX may be empty (a figure measured once), or MIN alone (a mean
# and its worst case); so may the yardstick, ratio and goal. A MEDIAN of "" is shown as not measured.
rows="$work/rows"
: > "$rows"
dashes() { printf -- '-%.0s' $(seq 1 "$1"); }
table_line() { printf '| %-56s | %-22s | %-40s | %-5s | %-20s |\n' "$@"; }
table_row() {
    local label=$1 min=$2 median=$3 max=$4 yardstick=$5 yardstick_median=$6 ratio=$7 goal=$8 value
    if [ -z "$median" ]; then
        value="not measured"
    elif [ -n "$min" ] && [ -n "$max" ] && [ "$min" != "$max" ]; then
        value="$median ($min-$max)"
    elif [ -z "$min" ] && [ -n "$max" ]; then
        value="$median (worst $max)"
    else
        value=$median
    fi
    [ -n "$yardstick" ] && [ -n "$yardstick_median" ] && yardstick="$yardstick: $yardstick_median"
    table_line "$label" "$value" "$yardstick" "$ratio" "$goal" >> "$rows"
}
# A figure from "NAME MIN MEDIAN MAX" lines: field 2 (min), 3 (median) or 4
# (max) of the line whose first field is key.
figure() { echo "$1" | awk -v key="$2" -v col="$3" '$1 == key { print $col }'; }

mkdir -p "$work/program" "$work/bare"
cp "$build/bin/Pelitravion.exe" "$build/bin/probes/probe/node.dll" "$work/program/"
cp "$build/bin/bench/bare_window.exe" "$build/bin/bench/bare_window_comctl.exe" "$build/bin/bench/floor_window.exe" \
    "$work/bare/"
program=$(wine_path "$work/program/Pelitravion.exe")
builtin_program=$(wine_path "$build/bin/Pelitravion.exe")

# --- Start-up on the probe engine, against the floor program and the bare
# ones, in alternation.
echo "start-up: $rounds rounds, each program in turn" >&2
startup=$(wine_run "$build/bin/bench/startup_timer.exe" "$rounds" "Pelitravion=$program" \
    "floor=$(wine_path "$work/bare/floor_window.exe")" "bare=$(wine_path "$work/bare/bare_window.exe")" \
    "bare-comctl=$(wine_path "$work/bare/bare_window_comctl.exe")" 2>&1 | tr -d '\r')
echo "$startup" | grep -v '^result' | sed 's/^/  /' >&2
startup=$(echo "$startup" | awk '$1 == "result" { $1 = ""; print substr($0, 2) }')
start_min=$(figure "$startup" Pelitravion 2)
start_median=$(figure "$startup" Pelitravion 3)
start_max=$(figure "$startup" Pelitravion 4)
for yardstick in floor bare bare-comctl; do
    median=$(figure "$startup" "$yardstick" 3)
    ratio=$(ratio_of "$start_median" "$median")
    case $yardstick in
    floor) label="floor program, same controls"; goal=$(at_most "$ratio" 1.15) ;;
    bare) label="bare window"; goal="" ;;
    bare-comctl) label="bare window + common controls 6"; goal="" ;;
    esac
    table_row "launch -> laid-out window, probe engine (ms)" "$start_min" "$start_median" "$start_max" \
        "$label" "$median" "$ratio" "$goal"
done

# --- Add -> page painted at tab 1, 2 and 20, on the probe engine; one
# paint of the floor program's whole tab control beside the first.
echo "Add until its page is painted: $add_rounds rounds, tabs $add_counts" >&2
adds=$(wine_run "$build/bin/bench/tabs_timer.exe" --add "$program" "$add_rounds" $add_counts 2>&1 | tr -d '\r')
echo "$adds" | grep -v '^add ' | sed 's/^/  /' >&2
adds=$(echo "$adds" | awk '$1 == "add" { $1 = ""; print substr($0, 2) }')
repaint=$(wine_run "$build/bin/bench/tabs_timer.exe" --repaint "$(wine_path "$work/bare/floor_window.exe")" \
    "$add_rounds" 2>&1 | tr -d '\r')
echo "  floor program, the whole tab control painted: $repaint" >&2
repaint=$(figure "$repaint" repaint 3)
add_first=$(figure "$adds" 1 3)
add_second=$(figure "$adds" 2 3)
add_row() {
    table_row "Add -> page painted at tab $1, probe engine (ms)" "$(figure "$adds" "$1" 2)" "$(figure "$adds" "$1" 3)" \
        "$(figure "$adds" "$1" 4)" "$2" "$3" "$4" "$5"
}
add_row 1 "floor, whole tab control painted" "$repaint" "$(ratio_of "$add_first" "$repaint")" ""
add_row 2 "" "" "" ""
for n in $add_counts; do
    [ "$n" -gt 2 ] || continue
    median=$(figure "$adds" "$n" 3)
    ratio=$(ratio_of "$median" "$add_first")
    add_row "$n" "at tab 1" "$add_first" "$ratio" "$(at_most "$ratio" 1.1)"
    # The first item makes comctl32 repaint the whole tab control: tab 2
    # is the first Add without that.
    ratio=$(ratio_of "$median" "$add_second")
    add_row "$n" "at tab 2" "$add_second" "$ratio" "$(at_most "$ratio" 1.1)"
done

# --- Idle processor use with static tabs, on each engine.
declare -A idle_browser idle_chromium
for engine in probe built-in; do
    exe=$program
    [ "$engine" = built-in ] && exe=$builtin_program
    echo "idle, $engine engine: $idle_tabs static tabs, $idle_rounds rounds of $idle_seconds s" >&2
    browser_figures=""
    chromium_figures=""
    for round in $(seq 1 "$idle_rounds"); do
        idle=$(cd "$build/bin/devtools" && timeout 300 "$build/wine-run.sh" ./devtools_idle_cpu.exe "$exe" \
            "$idle_seconds" "$idle_tabs" 2>&1 | tr -d '\r')
        echo "$idle" | grep -v '^idle' | sed "s/^/  round $round: /" >&2
        line=$(echo "$idle" | awk '$1 == "idle"')
        [ -n "$line" ] || continue
        browser_figures="$browser_figures $(echo "$line" | awk '{ print $2 }')"
        chromium_figures="$chromium_figures $(echo "$line" | awk '$3 != "-" { print $3 }')"
    done
    idle_browser[$engine]=$browser_figures
    idle_chromium[$engine]=$chromium_figures
done
# min, median and max of a list of numbers, "" for none.
spread() {
    echo "$@" | tr ' ' '\n' | grep . | sort -g |
        awk '{ v[NR] = $1 } END { if (NR) printf "%s %s %s", v[1], (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[NR] }'
}
for engine in probe built-in; do
    read -r lo mid hi <<< "$(spread ${idle_browser[$engine]})"
    goal="near 0 (< 0.5)"
    [ -n "${mid:-}" ] && goal="$goal, $(meets "$mid < 0.5")"
    table_row "idle CPU, browser, $idle_tabs static tabs, $engine engine (%)" "${lo:-}" "${mid:-}" "${hi:-}" \
        "" "" "" "$goal"
done
read -r lo mid hi <<< "$(spread ${idle_chromium[built-in]})"
table_row "idle CPU, its Chromium's processes, same tabs (%)" "${lo:-}" "${mid:-}" "${hi:-}" "" "" "" ""

# --- The cost of many tabs on the probe engine.
echo "tabs: N = $tab_counts, $tab_repeats runs each" >&2
tabs=$(wine_run "$build/bin/bench/tabs_timer.exe" "$program" "$tab_repeats" $tab_counts 2>&1 | tr -d '\r')
echo "$tabs" | grep -v '^result' | sed 's/^/  /' >&2
tab_cost() { echo "$tabs" | awk -v n="$1" -v col="$2" '$1 == "result" && $2 == n { print $col }'; }
declare -A per_tab
for n in $tab_counts; do
    open=$(tab_cost "$n" 3)
    close=$(tab_cost "$n" 4)
    [ -n "$open" ] && [ "$open" != 0.0 ] && per_tab[$n]=$(calc "($open + $close) / $n" 2)
done
table_row "open and close 50 tabs at once, probe engine (ms a tab)" "" "${per_tab[50]:-}" "" "" "" "" ""
ratio=$(ratio_of "${per_tab[400]:-}" "${per_tab[50]:-}")
table_row "open and close 400 tabs at once, probe engine (ms a tab)" "" "${per_tab[400]:-}" "" \
    "at 50 tabs" "${per_tab[50]:-}" "$ratio" "$(at_most "$ratio" 3)"

# --- Starts that open no window, with each engine.
declare -A failed_starts
if [ "$start_count" -gt 0 ]; then
    for engine in probe built-in; do
        library="$build/bin/probes/probe/node.dll"
        [ "$engine" = built-in ] && library="$build/bin/node.dll"
        echo "starts, $engine engine: $start_count, ${BENCH_START_PARALLEL:-8} at a time, in fresh prefixes" >&2
        "$top/bench/count_starts.sh" "$build" "$library" "$start_count" "$work/starts-$engine" > "$work/starts-$engine.txt"
        grep -v '^result' "$work/starts-$engine.txt" | sed 's/^/  /' >&2
        failed_starts[$engine]=$(awk '$1 == "result" { print $2 " of " $3 }' "$work/starts-$engine.txt")
    done
fi
for engine in probe built-in; do
    failed=${failed_starts[$engine]:-}
    [ "$start_count" -gt 0 ] || failed="left out"
    goal=0
    [[ $failed == [0-9]* ]] && goal="0, $(meets "${failed%% *} == 0")"
    table_row "starts that open no window, $engine engine" "" "$failed" "" "" "" "" "$goal"
done

# --- The program file.
size=$(stat -c %s "$build/bin/Pelitravion.exe")
imports=$(i686-w64-mingw32-objdump -p "$build/bin/Pelitravion.exe" | awk '/DLL Name:/ { print $3 }')
system32="$bench/prefix/drive_c/windows/system32"
foreign=""
for dll in $imports; do
    ls "$system32" | grep -qix "$dll" || foreign="$foreign $dll"
done
table_row "program file size (KiB)" "" "$(calc "$size / 1024" 1)" "" "" "" "" \
    "<= 160, $(meets "$size <= 160 * 1024")"
table_row "imported DLLs: $(echo $imports | tr '[:upper:]' '[:lower:]' | sed 's/\.dll//g')" "" \
    "$(echo $imports | wc -w)" "" "" "" "" "system only, $([ -z "$foreign" ] && echo yes || echo "NO:$foreign")"

# --- The built-in engine's decoding of one frame: the engine's own decoder
# against the way it decoded before (stb_image without SIMD, then copied
# into the window's pixel order), at two sizes.
echo "built-in engine: devtools_frame_decode, one frame decoded before and now" >&2
frames=$(cd "$build/bin/devtools" && timeout 180 "$build/wine-run.sh" ./devtools_frame_decode.exe 2>&1 | tr -d '\r')
echo "$frames" | grep -v '^result' | sed 's/^/  /' >&2
# A field of the "result frame_decode <frame> <way> <min> <median> <max>"
# line: 5 min, 6 median, 7 max.
frame_ms() { echo "$frames" | awk -v f="page-$1" -v way="$2" -v col="$3" '$1 == "result" && $3 == f && $4 == way { print $col }'; }
for size in 1200x700 1920x1080; do
    before=$(frame_ms $size scalar-copy 6)
    now=$(frame_ms $size engine 6)
    table_row "built-in engine: one frame decoded, $size (ms)" "$(frame_ms $size engine 5)" "$now" \
        "$(frame_ms $size engine 7)" "as it was decoded before" "$before" "$(ratio_of "$now" "$before")" ""
done
# "result frame_decode_processor <frame> <processor ms> <wall ms>": the
# decoder's threads together, against the time the frames took.
for size in 1200x700 1920x1080; do
    processor=$(echo "$frames" | awk -v f="page-$size" '$2 == "frame_decode_processor" && $3 == f { print $4 }')
    wall=$(echo "$frames" | awk -v f="page-$size" '$2 == "frame_decode_processor" && $3 == f { print $5 }')
    table_row "built-in engine: its processor time, $size (ms)" "" "$processor" "" "the frame's own time" "$wall" \
        "$(ratio_of "$processor" "$wall")" ""
done

# --- Memory of open tabs on the built-in engine, a table of its own.
echo "built-in engine: devtools_tabs_memory, N = $memory_tabs" >&2
memory=$(cd "$build/bin/devtools" && timeout 300 "$build/wine-run.sh" ./devtools_tabs_memory.exe \
    "$builtin_program" $memory_tabs 2>&1 | tr -d '\r')
echo "$memory" | grep -v -e '^result' -e '^|' | sed 's/^/  /' >&2

echo
echo "Figures: the median of the rounds, with the lowest and highest in brackets;"
echo "yardsticks are measured in the same run, the ratio is figure / yardstick."
echo
table_line "what a user waits for" "Pelitravion" "yardstick" "ratio" "goal"
table_line "$(dashes 56)" "$(dashes 22)" "$(dashes 40)" "$(dashes 5)" "$(dashes 20)"
cat "$rows"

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

! grep -q "not measured" "$rows" && [ -n "$memory_table" ] && [ "$engine_ok" = 0 ]
