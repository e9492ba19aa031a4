#!/usr/bin/env bash
# Builds Pelitravion and runs it under the build's own Wine prefix, on the
# current display or, when there is none, on an Xvfb of its own that a web
# browser on this machine can show (tools/browse.sh). The trace lines
# appear on standard output.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${PELITRAVION_BUILD:-$top/build}

"$top/tools/install-deps.sh" >&2
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$build" >&2

exec "$top/tools/browse.sh" "$build"
