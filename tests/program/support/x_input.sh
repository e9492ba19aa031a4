#!/usr/bin/env bash
# Real input through the X server for a test program that runs under Wine
# and so cannot run xdotool itself: one step a call, done with the helpers
# of x_session.sh, every wait bounded. Exit status 0 when the step was done;
# what went wrong on standard error.
#
#   x_input.sh window NAME_REGEX   the id of the visible X window of that
#                                  name, once it is viewable
#   x_input.sh click WINDOW X Y    a left click at the screen point, raised
#                                  and checked to be over WINDOW
#   x_input.sh type WINDOW TEXT    TEXT typed once WINDOW has the keyboard
#   x_input.sh key WINDOW KEY      KEY (an X key name: Return, ctrl+c) pressed
#                                  and released once WINDOW has the keyboard
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/x_session.sh"
xs_name="x_input $*"
[ -n "${DISPLAY:-}" ] || { xs_fail "no DISPLAY"; exit 1; }

case "${1:-}" in
window)
    [ $# = 2 ] || { xs_fail "usage: window NAME_REGEX"; exit 2; }
    xs_find_window 10 --name "$2" || exit 1
    echo "$xs_window"
    ;;
click)
    [ $# = 4 ] || { xs_fail "usage: click WINDOW X Y"; exit 2; }
    xs_window=$2
    xs_click "$3" "$4" || exit 1
    ;;
type)
    [ $# = 3 ] || { xs_fail "usage: type WINDOW TEXT"; exit 2; }
    xs_window=$2
    xs_wait_focus || exit 1
    xdotool type --delay 20 "$3"
    ;;
key)
    [ $# = 3 ] || { xs_fail "usage: key WINDOW KEY"; exit 2; }
    xs_window=$2
    xs_wait_focus || exit 1
    xdotool key "$3"
    ;;
*)
    xs_fail "unknown step"
    exit 2
    ;;
esac
