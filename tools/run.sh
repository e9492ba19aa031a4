#!/usr/bin/env bash
# Builds Pelitravion and runs it under the build's own Wine prefix, on the
# current display or on an Xvfb of its own when there is none. The trace
# lines appear on standard output.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${PELITRAVION_BUILD:-$top/build}

"$top/tools/install-deps.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$build"

"$top/tests/bench/bench.sh" up "$build" >/dev/null
trap '"$top/tests/bench/bench.sh" down "$build"' EXIT
echo "Pelitravion on display $(cat "$build/wine-bench/display"); close its window to end." >&2
"$build/wine-run.sh" "$build/bin/Pelitravion.exe"
