#!/usr/bin/env bash
# What a Windows user downloads: CPack's zip holds exactly the program, the
# built-in engine and the note, in one folder named for the version of the
# program's version block; unpacked into a new folder, the browser runs
# from there under Wine, finds its engine (which starts its Chromium), and
# closes with status 0.
#
#   zip_test.sh SOURCE_DIR BUILD_DIR
set -u
source_dir=$(cd "${1:?usage: zip_test.sh SOURCE_DIR BUILD_DIR}" && pwd)
build=$(cd "${2:?usage: zip_test.sh SOURCE_DIR BUILD_DIR}" && pwd)
work="$build/tests/package/zip-run"
wine_run="$build/wine-run.sh"
run_ctl="$build/bin/tools/run_ctl.exe"
failures=0
launcher=

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

stop_launcher() {
    [ -n "$launcher" ] && kill -0 "$launcher" 2>/dev/null && kill "$launcher" 2>/dev/null
}
trap stop_launcher EXIT

rm -rf "$work"
mkdir -p "$work/unpacked"

# The version as the program's version block gives it.
version=$(sed -n 's/.*VALUE "ProductVersion", *"\([0-9.]*\)".*/\1/p' "$source_dir/res/Pelitravion.rc")
[ -n "$version" ] || { fail "no ProductVersion in res/Pelitravion.rc"; exit 1; }
name="Pelitravion-$version-win32"

cpack -G ZIP --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; exit 1; }
zip="$work/out/$name.zip"
[ -f "$zip" ] || { fail "no $name.zip: $(ls "$work/out")"; exit 1; }

listing=$(cmake -E tar tf "$zip" | grep -v '/$' | sort)
expected=$(printf '%s\n' "$name/Pelitravion.exe" "$name/README.txt" "$name/node.dll" | sort)
[ "$listing" = "$expected" ] || fail "the zip holds:"$'\n'"$listing"

(cd "$work/unpacked" && cmake -E tar xf "$zip") || { fail "the zip does not unpack"; exit 1; }
folder="$work/unpacked/$name"
note="$folder/README.txt"
for said in "Pelitravion $version" "Windows 10 or later" "Microsoft Edge, Google Chrome or Chromium" \
    "PELITRAVION_BROWSER" "Pelitravion.exe" "node.dll"; do
    grep -q -F -- "$said" "$note" || fail "the note does not say \"$said\""
done
lines=$(wc -l < "$note")
[ "$(grep -c $'\r$' "$note")" = "$lines" ] || fail "the note's lines do not all end in CR LF"
# The engine shipped is the built one, without its debugging sections.
i686-w64-mingw32-objdump -p "$folder/node.dll" | grep -q 'wkeCreateWebWindow' ||
    fail "node.dll exports no wkeCreateWebWindow"
i686-w64-mingw32-objdump -h "$folder/node.dll" | grep -q debug && fail "node.dll still carries debugging sections"

# Started from the unpacked folder, as a user starts it.
pid_file="$work/browser.pid"
"$wine_run" "$run_ctl" start "Z:$pid_file" "Z:$folder/Pelitravion.exe" \
    >"$work/trace.txt" 2>"$work/wine.err" </dev/null &
launcher=$!
deadline=$((SECONDS + 30))
until [ -s "$pid_file" ] || [ $SECONDS -ge $deadline ]; do sleep 0.1; done
pid=$(cat "$pid_file" 2>/dev/null)
[ -n "$pid" ] || { fail "the browser did not start"; exit 1; }

# Its engine, found beside it, starts Chromium at once.
chromium_started=0
deadline=$((SECONDS + 30))
while [ $SECONDS -lt $deadline ]; do
    for run in /tmp/pelitravion-devtools-w"$pid"-*; do
        [ -s "$run/pid" ] && chromium_started=1
    done
    [ $chromium_started = 1 ] && break
    sleep 0.1
done
[ $chromium_started = 1 ] || fail "the engine started no Chromium"

"$wine_run" "$run_ctl" close "$pid" 20000 </dev/null >/dev/null 2>&1 || fail "no main window to close"
deadline=$((SECONDS + 30))
while kill -0 "$launcher" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
if kill -0 "$launcher" 2>/dev/null; then
    fail "the browser did not end"
    "$wine_run" "$run_ctl" end "$pid" </dev/null >/dev/null 2>&1
else
    wait "$launcher"
    status=$?
    [ $status = 0 ] || fail "the browser ended with status $status"
fi
launcher=

trace=$(cat "$work/trace.txt")
case "$trace" in *"LoadWKE-->"*) fail "the engine was not found or is incomplete: $trace" ;; esac
case "$trace" in *"wkeInit-->"*) fail "the engine found no browser: $trace" ;; esac
case "$trace" in *"clsWKE.Dispose()"*) ;; *) fail "the trace does not end as a closed browser's: $trace" ;; esac

[ $failures = 0 ] && echo "the zip $name.zip runs from a folder of its own"
exit $((failures > 0))
