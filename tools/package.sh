#!/usr/bin/env bash
# Builds what a Windows user downloads: BUILD/Pelitravion-<version>-win32.zip
# (the program, its built-in engine and a note on what they need), made by
# CMake's own packaging, CPack. The build lands in build/ unless
# PELITRAVION_BUILD names another folder.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${PELITRAVION_BUILD:-$top/build}

"$top/tools/build.sh" "$build"
cmake --build "$build" --target package
