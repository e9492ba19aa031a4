#!/usr/bin/env bash
# Builds Pelitravion and runs every test under the build's own Wine bench,
# ending in CTest's summary.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${PELITRAVION_BUILD:-$top/build}

"$top/tools/build.sh" "$build"

"$top/tests/bench/bench.sh" up "$build"
trap '"$top/tests/bench/bench.sh" down "$build"' EXIT
# A test that fails is run once more: Wine now and then crashes a test
# program at its exit under heavy parallel load; a real fault fails twice.
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --repeat until-pass:2
