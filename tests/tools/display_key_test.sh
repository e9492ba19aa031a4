#!/usr/bin/env bash
# The bench's own Xvfb lets in only who holds its key: an X client without
# it is refused, one with it connects, and the key is readable by this user
# alone. A Wine program of the tests reaches the display through
# wine-run.sh all the same. Skipped (77) when the bench runs on a display
# of the user's.
#
#   display_key_test.sh BUILD_DIR
set -u
build=$(cd "${1:?usage: display_key_test.sh BUILD_DIR}" && pwd)
bench="$build/wine-bench"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

display=$(cat "$bench/display" 2>/dev/null) || { echo "no bench display: run tests/bench/bench.sh up first" >&2; exit 1; }
key="$bench/xauthority"
if ! [ -f "$bench/xvfb.pid" ]; then
    echo "the bench runs on the display $display of the user's: nothing to check"
    exit 77
fi

[ -f "$key" ] || fail "the bench's Xvfb has no key"
[ "$(stat -c %a "$key" 2>/dev/null)" = 600 ] || fail "the key $key is readable by others: $(stat -c %a "$key" 2>/dev/null)"
# Neither no key, nor a key of another cookie, nor this user's usual one.
other_key="$build/tests/tools/other-xauthority"
mkdir -p "$(dirname "$other_key")"
rm -f "$other_key"
printf 'add %s . %s\n' "$display" "$(mcookie)" | xauth -q -f "$other_key" source - 2>/dev/null
for wrong in /dev/null "$other_key" "$HOME/.Xauthority"; do
    if DISPLAY=$display XAUTHORITY=$wrong timeout 20 xdpyinfo >/dev/null 2>&1; then
        fail "an X client with XAUTHORITY=$wrong connects to $display"
    fi
done
rm -f "$other_key"
DISPLAY=$display XAUTHORITY=$key timeout 20 xdpyinfo >/dev/null 2>&1 ||
    fail "an X client with the key cannot connect to $display"
# wine-run.sh finds the key by itself, given no display or the bench's.
for given in "" "$display"; do
    env -u XAUTHORITY DISPLAY="$given" timeout 60 "$build/wine-run.sh" "$bench/bench_warm_up.exe" </dev/null >/dev/null 2>&1 ||
        fail "a Wine program given DISPLAY=\"$given\" made no window on the bench's display"
done

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "all passed"
