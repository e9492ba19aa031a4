#!/usr/bin/env bash
# Builds Pelitravion and runs it under the build's own Wine prefix, on the
# current display or, when there is none, on an Xvfb of its own that a web
# browser on this machine can show (tools/browse.sh). The trace lines
# appear on standard output.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${PELITRAVION_BUILD:-$top/build}

# Standard output is the trace's alone.
"$top/tools/build.sh" "$build" >&2

exec "$top/tools/browse.sh" "$build"
