#!/usr/bin/env bash
# Builds the fuzz targets natively with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each for a while, then prints a line
# of figures a target. Fails when a target does not build or finds a crash;
# the input that caused it is kept in OUT/crashes/<target>-*.
#
#   bash fuzz/run.sh [SECONDS_EACH [OUT]]     defaults: 10, build/fuzz
#
# Before a target is fuzzed, what earlier runs left is replayed on it: every
# input kept in OUT/crashes/ for it, then every input of its corpus. A kept
# crash that still fails fails the run, and the target is not fuzzed, until
# the fault is mended; one that passes has been mended and joins the
# target's corpus, so that every later run still tries it.
#
# The committed seeds in fuzz/corpus/<target>/ are only read; what a run
# finds is kept in OUT/corpus/<target>/ and picked up by the next run.
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-10}
out=${2:-$top/build/fuzz}
mkdir -p "$out"
out=$(cd "$out" && pwd)
cxx=${FUZZ_CXX:-clang++}
command -v "$cxx" >/dev/null || { echo "fuzz: $cxx not found (tools/install-deps.sh installs clang)" >&2; exit 1; }

# target: its sources besides fuzz/targets/<target>_fuzz.cpp. Those marked
# "shim:" are Windows sources built against fuzz/shim/windows.h.
targets=(
    "captions: tabs/captions.cpp"
    "trace: shim: ui/support/trace.cpp"
    "font_spec: shim: ui/support/font_spec.cpp"
    "local_text: engine/local_text.cpp"
    "pipe_messages: engines/devtools/pipe_messages.cpp"
    "cdp_events: engines/devtools/cdp_events.cpp engines/devtools/action_script.cpp"
    "clipboard_text: engines/devtools/clipboard_text.cpp engines/devtools/ime_composition.cpp engines/devtools/page_input.cpp"
    "base64: engines/devtools/base64.cpp"
    "frame_message: engines/devtools/frame_message.cpp"
    "page_text: engines/devtools/json_repair.cpp engines/devtools/title_limit.cpp"
)
flags=(-std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
       -I"$top")

build_target() {
    local name=$1 spec=$2 binary="$out/$1_fuzz"
    local sources=("$top/fuzz/targets/${name}_fuzz.cpp") includes=()
    local source
    for source in $spec; do
        if [ "$source" = shim: ]; then
            includes=(-I"$top/fuzz/shim")
            sources+=("$top/fuzz/shim/windows_shim.cpp")
        else
            sources+=("$top/$source")
        fi
    done
    # Rebuilt when it or anything it could include has changed.
    if [ -x "$binary" ] && [ -z "$(find "${sources[@]}" "$top/fuzz/shim" "$top/fuzz/targets/fuzz_check.h" "$top/tabs" "$top/app" "$top/ui/support" \
            "$top/engine" "$top/engines/devtools" -name '*.h' -newer "$binary" -o -name '*.cpp' -newer "$binary" \
            2>/dev/null | head -1)" ]; then
        return 0
    fi
    "$cxx" "${flags[@]}" "${includes[@]}" "${sources[@]}" -o "$binary.new" >"$out/$name.build.log" 2>&1 &&
        mv "$binary.new" "$binary"
}

names=()
pids=()
for entry in "${targets[@]}"; do
    name=${entry%%:*}
    names+=("$name")
    build_target "$name" "${entry#*:}" &
    pids+=($!)
done
failed=0
for index in "${!names[@]}"; do
    if ! wait "${pids[$index]}"; then
        echo "fuzz: ${names[$index]} did not build:" >&2
        cat "$out/${names[$index]}.build.log" >&2
        failed=1
    fi
done
[ $failed = 0 ] || exit 1

# Runs the inputs kept in OUT/crashes/ for target $1 once each. Prints what
# still fails and returns 1 then; the inputs that pass join the corpus.
replay_crashes() {
    local name=$1 binary="$out/$1_fuzz" kept log="$out/$1.replay.log" status=0
    for kept in "$out/crashes/$name"-*; do
        [ -f "$kept" ] || continue
        # Whatever this replay would save goes to a scratch folder: the
        # input is kept already.
        if "$binary" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$out/replay/" "$kept" >"$log" 2>&1; then
            echo "fuzz: $name: the kept input $kept passes now; it joins $out/corpus/$name/"
            mv "$kept" "$out/corpus/$name/"
        else
            echo "fuzz: $name: the kept input $kept still fails:" \
                "$(grep -m1 -E 'ERROR|invariant broken|runtime error' "$log")" >&2
            tail -40 "$log" >&2
            status=1
        fi
    done
    return $status
}

mkdir -p "$out/crashes" "$out/replay"
printf '%-16s %8s %12s %8s %8s %8s  %s\n' target runs execs/s cov ft corpus result
for name in "${names[@]}"; do
    corpus="$out/corpus/$name"
    mkdir -p "$corpus"
    log="$out/$name.log"
    seeds=()
    [ -d "$top/fuzz/corpus/$name" ] && seeds=("$top/fuzz/corpus/$name")
    if ! replay_crashes "$name"; then
        printf '%-16s %8s %12s %8s %8s %8s  %s\n' "$name" - - - - - "FAILED: a kept crash still fails"
        failed=1
        continue
    fi
    # The corpus once through with no mutation (-runs=0), then the fuzzing.
    "$out/${name}_fuzz" -runs=0 -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$out/crashes/$name-" \
        "$corpus" "${seeds[@]}" >"$log" 2>&1 &&
        "$out/${name}_fuzz" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
            -artifact_prefix="$out/crashes/$name-" "$corpus" "${seeds[@]}" >>"$log" 2>&1
    status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    last=$(grep -E '^#[0-9]+' "$log" | tail -1)
    cov=$(echo "$last" | sed -n 's/.* cov: \([0-9]*\).*/\1/p')
    ft=$(echo "$last" | sed -n 's/.* ft: \([0-9]*\).*/\1/p')
    corp=$(echo "$last" | sed -n 's/.* corp: \([0-9]*\).*/\1/p')
    result=ok
    if [ $status != 0 ]; then
        result="FAILED (status $status): $(grep -m1 -E 'ERROR|invariant broken|runtime error' "$log")"
        failed=1
    fi
    printf '%-16s %8s %12s %8s %8s %8s  %s\n' "$name" "${runs:--}" "${speed:--}" "${cov:--}" "${ft:--}" \
        "${corp:--}" "$result"
    if [ $status != 0 ]; then
        echo "---- $log" >&2
        tail -40 "$log" >&2
    fi
done
exit $failed
