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
#   x_input.sh key WINDOW KEY...   xdotool key names (ctrl+c, F6) pressed in
#                                  turn once WINDOW has the keyboard
#   x_input.sh move WINDOW X Y     the pointer to the screen point over WINDOW
#   x_input.sh clicks WINDOW X Y BUTTON COUNT [KEY]
#                                  COUNT clicks of BUTTON (1 left, 2 middle,
#                                  3 right) in quick succession at the
#                                  point, with KEY (ctrl) held if given
#   x_input.sh drag WINDOW X1 Y1 X2 Y2
#                                  the left button pressed at the first
#                                  point, moved in steps to the second
#                                  (which may lie outside WINDOW), released
#   x_input.sh wheel WINDOW X Y up|down [KEY]
#                                  one notch of the wheel at the point
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/x_session.sh"
xs_name="x_input $*"
[ -n "${DISPLAY:-}" ] || { xs_fail "no DISPLAY"; exit 1; }

# xi_point X Y: the pointer at a screen point of WINDOW, raised first, the
# point checked to be over it.
xi_point() {
    local x=$1 y=$2 deadline=$((SECONDS + 5)) pointer
    while :; do
        xdotool windowraise "$xs_window"
        xdotool mousemove "$x" "$y"
        pointer=$(xdotool getmouselocation --shell | tr '\n' ' ')
        [ "$pointer" = "X=$x Y=$y SCREEN=0 WINDOW=$xs_window " ] && return 0
        [ $SECONDS -lt $deadline ] || { xs_fail "($x, $y) is not over the program's window: $pointer"; return 1; }
        sleep 0.05
    done
}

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
    [ $# -ge 3 ] || { xs_fail "usage: key WINDOW KEY..."; exit 2; }
    xs_window=$2
    shift 2
    xs_wait_focus || exit 1
    for key in "$@"; do xdotool key --clearmodifiers "$key"; sleep 0.05; done
    ;;
move)
    [ $# = 4 ] || { xs_fail "usage: move WINDOW X Y"; exit 2; }
    xs_window=$2
    xi_point "$3" "$4" || exit 1
    ;;
clicks)
    [ $# -ge 6 ] || { xs_fail "usage: clicks WINDOW X Y BUTTON COUNT [KEY]"; exit 2; }
    xs_window=$2
    xi_point "$3" "$4" || exit 1
    if [ -n "${7:-}" ]; then xdotool keydown "$7"; fi
    # Well within the system's double-click time, so the clicks make one series.
    xdotool click --repeat "$6" --delay 120 "$5"
    if [ -n "${7:-}" ]; then xdotool keyup "$7"; fi
    ;;
drag)
    [ $# = 6 ] || { xs_fail "usage: drag WINDOW X1 Y1 X2 Y2"; exit 2; }
    xs_window=$2
    xi_point "$3" "$4" || exit 1
    xdotool mousedown 1
    for step in 1 2 3 4 5 6 7 8; do
        xdotool mousemove $(( $3 + ($5 - $3) * step / 8 )) $(( $4 + ($6 - $4) * step / 8 ))
        sleep 0.05
    done
    xdotool mouseup 1
    ;;
wheel)
    [ $# -ge 5 ] || { xs_fail "usage: wheel WINDOW X Y up|down [KEY]"; exit 2; }
    xs_window=$2
    xi_point "$3" "$4" || exit 1
    if [ -n "${6:-}" ]; then xdotool keydown "$6"; fi
    if [ "$5" = up ]; then xdotool click 4; else xdotool click 5; fi
    if [ -n "${6:-}" ]; then xdotool keyup "$6"; fi
    ;;
*)
    xs_fail "unknown step"
    exit 2
    ;;
esac
