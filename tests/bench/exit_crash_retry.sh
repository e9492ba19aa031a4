#!/usr/bin/env bash
# Runs one GoogleTest program under Wine and hands back its status:
#
#   exit_crash_retry.sh WINE_RUN PROGRAM [ARGUMENT...]
#
# Wine 8 now and then ends a program with SIGSEGV after the program is
# done: its tests have run, their teardown too, GoogleTest has printed
# "[  PASSED  ]", and only the process's end is left. It strikes any
# program, the shortest most (about one run in 300 of a test of pure
# functions, 15 at a time), and no change to how the program ends avoids
# it. Such a run, and only such a run, is run once more, and says so on
# standard error: tools/test.sh lists these after CTest's summary. A test
# that failed, crashed before its result, or crashes again fails as ever.
set -u
runner=$1
shift
output=$(mktemp)
trap 'rm -f "$output"' EXIT
"$runner" "$@" | tee "$output"
status=${PIPESTATUS[0]}
if [ "$status" = 139 ] && grep -q '^\[  PASSED  \]' "$output" && ! grep -q '^\[  FAILED  \]' "$output"; then
    echo "exit-crash retry: $(basename "$1") ${2:-} ended with SIGSEGV after passing; run again" >&2
    "$runner" "$@"
    status=$?
fi
exit "$status"
