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
# No test is run a second time: a test that fails once fails the run, so a
# fault that shows only now and then is not passed over.
ctest --test-dir "$build" --output-on-failure -j "${PELITRAVION_JOBS:-$(nproc)}"
