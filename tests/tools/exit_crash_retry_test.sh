#!/usr/bin/env bash
# Only a run that printed GoogleTest's "[  PASSED  ]" and then ended with
# SIGSEGV is run again, once, and said so; every other ending is the
# test's result as it came. The runner here is a stand-in that plays back
# one ending a run, in turn.
set -u
retry="$(dirname "$0")/../bench/exit_crash_retry.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/runner" <<'RUNNER'
#!/usr/bin/env bash
# Plays the next line of $PLAY: "<status> <text>"; counts its runs.
count=$(($(cat "$PLAY.count" 2>/dev/null || echo 0) + 1))
echo "$count" > "$PLAY.count"
read -r status text < <(sed -n "${count}p" "$PLAY")
[ -n "$text" ] && echo "$text"
exit "$status"
RUNNER
chmod +x "$work/runner"
failures=0
# case name | endings played, one a run | status wanted | runs wanted | retry said
check() {
    local name=$1 endings=$2 want_status=$3 want_runs=$4 want_said=$5
    export PLAY="$work/$name"
    printf '%b' "$endings" > "$PLAY"
    rm -f "$PLAY.count"
    "$retry" "$work/runner" program.exe --gtest_filter=Case.Name > "$work/out" 2> "$work/err"
    local status=$? runs said=0
    runs=$(cat "$PLAY.count")
    grep -q '^exit-crash retry: program.exe --gtest_filter=Case.Name ended with SIGSEGV' "$work/err" && said=1
    if [ "$status" != "$want_status" ] || [ "$runs" != "$want_runs" ] || [ "$said" != "$want_said" ]; then
        echo "FAILED $name: status $status (want $want_status), runs $runs (want $want_runs), said $said (want $want_said)"
        failures=$((failures + 1))
    fi
}
check passed          '0 [  PASSED  ] 1 test.\n'                                  0   1 0
check failed          '1 [  FAILED  ] 1 test, listed below:\n'                    1   1 0
check passed-crash    '139 [  PASSED  ] 1 test.\n0 [  PASSED  ] 1 test.\n'        0   2 1
check crash-twice     '139 [  PASSED  ] 1 test.\n139 [  PASSED  ] 1 test.\n'      139 2 1
check crash-then-fail '139 [  PASSED  ] 1 test.\n1 [  FAILED  ] 1 test.\n'        1   2 1
check failed-crash    '139 [  FAILED  ] 1 test, listed below:\n'                  139 1 0
check crash-early     '139 [ RUN      ] Case.Name\n'                              139 1 0
check other-signal    '134 [  PASSED  ] 1 test.\n'                                134 1 0
[ "$failures" = 0 ] && echo "all endings as wanted"
exit "$failures"
