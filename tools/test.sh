#!/usr/bin/env bash
# Builds Pelitravion and runs every test under the build's own Wine bench,
# ending in CTest's summary. PELITRAVION_BUILD names the build folder
# (build/), PELITRAVION_JOBS how many tests run at once (one a processor).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${PELITRAVION_BUILD:-$top/build}

"$top/tools/build.sh" "$build"

"$top/tests/bench/bench.sh" up "$build"
trap '"$top/tests/bench/bench.sh" down "$build"' EXIT
# No test is run a second time for failing: a test that fails once fails
# the run, so a fault that shows only now and then is not passed over.
status=0
ctest --test-dir "$build" --output-on-failure -j "${PELITRAVION_JOBS:-$(nproc)}" || status=$?
# The only runs made twice: a test program that passed and then met Wine's
# crash at exit (tests/bench/exit_crash_retry.sh). Each is listed.
retries=$(grep -h '^exit-crash retry:' "$build/Testing/Temporary/LastTest.log" 2>/dev/null || true)
if [ -n "$retries" ]; then
    echo "Run again after Wine crashed at the end of a passed run:"
    echo "$retries" | sed 's/^exit-crash retry: /  /'
fi
exit "$status"
