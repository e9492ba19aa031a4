#!/usr/bin/env bash
# The built-in engine against Chromium alone: what a user waits for on the
# built-in engine, each figure beside its yardstick measured in the same
# run. The yardstick of start-up is the browser on the probe engine; of
# everything else the same Chromium with nothing in between
# (devtools_chromium_alone.exe: the engine's own launch and pipe code, the
# same switches, no window, every frame acknowledged as it arrives).
# Frames a second maximised are measured on an Xvfb of 1920x1080 of its
# own, on a copy of the bench's prefix. Prints a table of min, median and
# max over the rounds and the ratio of the medians (of the means where
# marked); progress goes to standard error. Not a test: it fails only when
# a figure could not be taken. bench/run.sh runs it; it runs alone too:
#
#   bash bench/engine_against_chromium.sh [BUILD_DIR [WORK_DIR]]
#
# It uses the build's Wine bench, starting it (and stopping it afterwards)
# only when it is not already up. BENCH_ENGINE_ROUNDS (BENCH_ROUNDS, 10),
# BENCH_ENGINE_TAB_ROUNDS (3), BENCH_ENGINE_TABS (20), BENCH_CLICKS (10)
# and BENCH_TURN_SEGMENTS (4: the runs of launches and of clicks that the
# browser and Chromium alone take in turn, the rounds spread over them and
# BENCH_CLICKS clicks each) set its rounds.
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-${PELITRAVION_BUILD:-$top/build}}" && pwd)
bench="$build/wine-bench"
rounds=${BENCH_ROUNDS:-10}
if [ -n "${2:-}" ]; then
    mkdir -p "$2" && work=$(cd "$2" && pwd) || exit 1
else
    work=$(mktemp -d "$build/bench-engine.XXXXXX")
fi
big="$work/bench-1080"

export LC_ALL=C.UTF-8
cmake --build "$build" >/dev/null || { echo "bench: the build failed" >&2; exit 1; }

bench_is_up() {
    [ -f "$bench/display" ] || return 1
    [ -f "$bench/xvfb.pid" ] && ! kill -0 "$(cat "$bench/xvfb.pid")" 2>/dev/null && return 1
    return 0
}
started_bench=0
big_down() {
    [ -d "$big" ] || return 0
    env -u DISPLAY PELITRAVION_BENCH="$big" PELITRAVION_BENCH_DPIS=96 "$top/tests/bench/bench.sh" down "$build" \
        >/dev/null 2>&1
    [ -d "$big/prefix" ] && WINEPREFIX="$big/prefix" wineserver -w 2>/dev/null
    rm -rf "$big"
}
finish() {
    big_down
    [ "$started_bench" = 1 ] && "$top/tests/bench/bench.sh" down "$build"
    rm -rf "$work"
}
trap finish EXIT
if ! bench_is_up; then
    "$top/tests/bench/bench.sh" up "$build" >/dev/null || exit 1
    started_bench=1
fi

wine_path() { echo "Z:$1" | tr / '\\'; }
calc() { awk "BEGIN { printf \"%.${2:-1}f\", $1 }"; }
meets() { awk "BEGIN { print ($1) ? \"yes\" : \"NO\" }"; }

mkdir -p "$work/probe"
cp "$build/bin/Pelitravion.exe" "$build/bin/probes/probe/node.dll" "$work/probe/"
program=$(wine_path "$work/probe/Pelitravion.exe")

engine_rounds=${BENCH_ENGINE_ROUNDS:-$rounds}
engine_tab_rounds=${BENCH_ENGINE_TAB_ROUNDS:-3}
engine_tabs=${BENCH_ENGINE_TABS:-20}
engine_clicks=${BENCH_CLICKS:-10}
devtools="$build/bin/devtools"
engine_ok=1

mkdir -p "$work/builtin"
cp "$build/bin/Pelitravion.exe" "$build/bin/node.dll" "$work/builtin/"
echo "built-in engine: the browser, $engine_rounds rounds, $engine_tab_rounds runs of $engine_tabs tabs" >&2
browser_figures=$(cd "$devtools" && timeout 600 "$build/wine-run.sh" ./devtools_browser_timer.exe \
    "probe=$program" "builtin=$(wine_path "$work/builtin/Pelitravion.exe")" "rounds=$engine_rounds" \
    "tab_rounds=$engine_tab_rounds" "tabs=$engine_tabs" "clicks=$engine_clicks" 2>&1 | tr -d '\r')
echo "$browser_figures" | grep -v '^result' | sed 's/^/  /' >&2
view=$(echo "$browser_figures" | awk '$1 == "view" { print $2; exit }')

echo "built-in engine: Chromium alone, pages at ${view:-1200x700}" >&2
alone_figures=$(cd "$devtools" && timeout 300 "$build/wine-run.sh" ./devtools_chromium_alone.exe \
    "rounds=$engine_rounds" "clicks=$engine_clicks" "tab_rounds=$engine_tab_rounds" "tabs=$engine_tabs" \
    ${view:+"view=$view"} "click_size=${view:-1200x700}" fps_sizes=1200x700,1920x1080 2>&1 | tr -d '\r')
echo "$alone_figures" | grep -v '^result' | sed 's/^/  /' >&2

echo "built-in engine: its view at 1200x700" >&2
view_figures=$(cd "$devtools" && timeout 180 "$build/wine-run.sh" ./devtools_bench.exe size=1200x700 \
    "clicks=$engine_clicks" 2>&1 | tr -d '\r')
echo "$view_figures" | grep -v '^result' | sed 's/^/  /' >&2

# A bench of its own for the screen of 1920x1080: its Xvfb and wineserver
# are started and stopped by bench.sh, the prefix a copy of this bench's.
echo "built-in engine: its view maximised on a screen of 1920x1080" >&2
mkdir -p "$big"
if cp -a "$bench/prefix" "$big/prefix" && touch "$big/prefix.ready" &&
    env -u DISPLAY PELITRAVION_BENCH="$big" PELITRAVION_BENCH_DPIS=96 PELITRAVION_SCREEN=1920x1080 \
        "$top/tests/bench/bench.sh" up "$build" >/dev/null; then
    big_figures=$(cd "$devtools" && PELITRAVION_BENCH="$big" DISPLAY= timeout 180 "$build/wine-run.sh" \
        ./devtools_bench.exe size=1920x1080 clicks=1 new_views=1 2>&1 | tr -d '\r')
    echo "$big_figures" | grep -v '^result' | sed 's/^/  /' >&2
    view_figures="$view_figures
$(echo "$big_figures" | grep '^result fps-')"
else
    echo "  no bench of 1920x1080" >&2
fi
big_down

# Clicks and launches, the browser's and Chromium's alone, taken in turn: a
# click takes milliseconds, and the machine's load can change more than
# that between the runs above. Each goes first every other time, so that a
# load that grows or falls weighs on both alike; their samples are pooled.
turn_segments=${BENCH_TURN_SEGMENTS:-4}
turn_rounds=$(((engine_rounds + turn_segments - 1) / turn_segments))
turn_samples=""
# Both programs in turn, turn_segments times, with only=KIND; their samples
# join turn_samples.
take_in_turn() {
    local kind=$1 segment who order taken
    for segment in $(seq 1 "$turn_segments"); do
        order="browser alone"
        [ $((segment % 2)) = 0 ] && order="alone browser"
        for who in $order; do
            if [ "$who" = browser ]; then
                taken=$(cd "$devtools" && timeout 300 "$build/wine-run.sh" ./devtools_browser_timer.exe \
                    "probe=$program" "builtin=$(wine_path "$work/builtin/Pelitravion.exe")" "only=$kind" \
                    "clicks=$engine_clicks" "rounds=$turn_rounds" 2>&1 | tr -d '\r')
            else
                taken=$(cd "$devtools" && timeout 300 "$build/wine-run.sh" ./devtools_chromium_alone.exe "only=$kind" \
                    "clicks=$engine_clicks" "rounds=$turn_rounds" ${view:+"view=$view"} "click_size=${view:-1200x700}" \
                    2>&1 | tr -d '\r')
            fi
            echo "$taken" | grep -v '^sample ' | sed "s/^/  $kind $segment: /" >&2
            if ! echo "$taken" | grep -q '^sample '; then
                echo "  $kind $segment: $who took none" >&2
                engine_ok=0
            fi
            turn_samples="$turn_samples
$(echo "$taken" | grep '^sample ')"
        done
    done
}
echo "built-in engine: launches, the browser and Chromium alone in turn, $turn_segments times $turn_rounds" >&2
take_in_turn launches
echo "built-in engine: clicks, the browser and Chromium alone in turn, $turn_segments times $engine_clicks" >&2
take_in_turn clicks
# A "result" line of the pooled samples of one name; none when there are none.
pooled() {
    echo "$turn_samples" | awk -v name="$1" '$1 == "sample" && $2 == name { print $3 }' | sort -g |
        awk -v name="$1" '{ v[NR] = $1; sum += $1 }
            END { if (NR == 0) exit
                  middle = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
                  printf "result %s %.2f %.2f %.2f %.2f %d\n", name, v[1], middle, v[NR], sum / NR, NR }'
}
turn_figures=$(for name in probe-window-shown window-shown launch-page-painted launch-first-frame \
    client-launch-first-frame click-to-paint click-changed-frame; do pooled "$name"; done)

# A figure's field from "result NAME min median max mean rounds" lines:
# 3 min, 4 median, 5 max, 6 mean.
figure() { echo "$1" | awk -v name="$2" -v field="$3" '$1 == "result" && $2 == name { print $field; exit }'; }
# "min / median / max", or "min / mean / max" with field 6, to 0.1.
spread() {
    local value min max
    value=$(figure "$1" "$2" "${3:-4}")
    min=$(figure "$1" "$2" 3)
    max=$(figure "$1" "$2" 5)
    [ -n "$value" ] && printf '%s / %s / %s' "$(calc "$min")" "$(calc "$value")" "$(calc "$max")"
}
# Padded by characters, not bytes: the table has arrows and signs beyond ASCII.
pad() { printf '%s%*s' "$1" $(($2 > ${#1} ? $2 - ${#1} : 0)) ''; }
engine_row() {
    echo "| $(pad "$1" 52) | $(pad "$2" 24) | $(pad "$3" 52) | $(pad "$4" 5) | $(pad "$5" 13) |"
}
sign() { case "$1" in "<=") echo "≤" ;; ">=") echo "≥" ;; *) echo "$1" ;; esac; }
# A row of the table: what, Pelitravion's figure, the yardstick's, their
# ratio and the goal it is held to (compare "<=" or ">=", limit).
compare_row() {
    local what=$1 ours=$2 ours_name=$3 theirs=$4 theirs_name=$5 label=$6 compare=$7 limit=$8 at=${9:-4}
    local a b ratio goal=""
    a=$(figure "$ours" "$ours_name" "$at")
    b=$(figure "$theirs" "$theirs_name" "$at")
    if [ -z "$a" ] || [ -z "$b" ]; then
        engine_ok=0
        engine_row "$what" "${a:+$(spread "$ours" "$ours_name" "$at")}${a:-not measured}" \
            "$label${b:+$(spread "$theirs" "$theirs_name" "$at")}${b:-not measured}" "" "$(sign "$compare") $limit"
        return
    fi
    ratio=$(calc "$a / $b" 2)
    [ -n "$limit" ] && goal="$(sign "$compare") $limit: $(meets "$ratio $compare $limit")"
    engine_row "$what" "$(spread "$ours" "$ours_name" "$at")" "$label$(spread "$theirs" "$theirs_name" "$at")" \
        "$ratio" "$goal"
}

echo
echo "The built-in engine against Chromium alone, in ms (frames a second, MiB"
echo "where said): min / median / max over the rounds (min / mean / max where"
echo "the row says mean); the ratio is of the medians (of the means). Frames"
echo "a second and the new view are the engine's own view (devtools_bench.exe);"
echo "the other rows the browser as a user sees it, its page's colour read off"
echo "the screen. Launches are timed from the start of a program: the browser,"
echo "or a client of Chromium's own that starts it and loads the address."
echo
engine_row "what a user waits for" "Pelitravion" "yardstick" "ratio" "goal"
engine_row "$(printf -- "-%.0s" {1..52})" "$(printf -- "-%.0s" {1..24})" "$(printf -- "-%.0s" {1..52})" "-----" \
    "$(printf -- "-%.0s" {1..13})"
compare_row "launch → main window visible" "$turn_figures" window-shown \
    "$turn_figures" probe-window-shown "probe engine: " "<=" 1.15
compare_row "launch → first page painted (address typed at once)" "$turn_figures" launch-page-painted \
    "$turn_figures" client-launch-first-frame "client program → first frame: " "<=" 1.2
compare_row "the same, against a client already running" "$turn_figures" launch-page-painted \
    "$turn_figures" launch-first-frame "launch → first frame: " "" ""
compare_row "GO → page painted" "$browser_figures" go-page-painted \
    "$alone_figures" navigate-first-frame "navigate → first frame: " "" ""
compare_row "click in a page → changed pixels (mean)" "$turn_figures" click-to-paint \
    "$turn_figures" click-changed-frame "mouse event → changed frame: " "<=" 1.25 6
compare_row "frames a second, animated page at 1200×700" "$view_figures" fps-1200x700 \
    "$alone_figures" fps-1200x700 "frames received: " ">=" 0.97
compare_row "frames a second, 1920×1080 view filling the screen" "$view_figures" fps-1920x1080 \
    "$alone_figures" fps-1920x1080 "frames received: " ">=" 0.97
compare_row "Add → page painted, tab 1" "$browser_figures" tab-1-page-painted \
    "$alone_figures" tab-1-first-frame "new target → first frame: " "" ""
compare_row "Add → page painted, tab $engine_tabs" "$browser_figures" "tab-$engine_tabs-page-painted" \
    "$alone_figures" "tab-$engine_tabs-first-frame" "new target → first frame: " "" ""
compare_row "the engine's view alone: new view → page painted" "$view_figures" new-view-painted \
    "$alone_figures" tab-1-first-frame "new target → first frame: " "" ""
tab_first=$(figure "$browser_figures" tab-1-page-painted 4)
tab_last=$(figure "$browser_figures" "tab-$engine_tabs-page-painted" 4)
alone_first=$(figure "$alone_figures" tab-1-first-frame 4)
alone_last=$(figure "$alone_figures" "tab-$engine_tabs-first-frame" 4)
if [ -n "$tab_first" ] && [ -n "$tab_last" ]; then
    tab_growth=$(calc "$tab_last / $tab_first" 2)
    alone_growth=""
    [ -n "$alone_first" ] && [ -n "$alone_last" ] && alone_growth=$(calc "$alone_last / $alone_first" 2)
    engine_row "Add → page painted, tab $engine_tabs / tab 1" "$tab_growth" "Chromium alone: ${alone_growth:-not measured}" \
        "" "≤ 1.1: $(meets "$tab_growth <= 1.1")"
else
    engine_ok=0
    engine_row "Add → page painted, tab $engine_tabs / tab 1" "not measured" "" "" "≤ 1.1"
fi
memory_tab=$(figure "$browser_figures" memory-per-hidden-tab 4)
if [ -n "$memory_tab" ]; then
    engine_row "browser memory kept per hidden tab (MiB, Pss)" "$(spread "$browser_figures" memory-per-hidden-tab)" \
        "—" "" "< 0.5: $(meets "$memory_tab < 0.5")"
else
    engine_ok=0
    engine_row "browser memory kept per hidden tab (MiB, Pss)" "not measured" "—" "" "< 0.5"
fi

[ "$engine_ok" = 1 ]
