#!/usr/bin/env bash
# Real mouse and keyboard input through the X server reaches the engine:
# a click on the toolbar's Add opens a tab, a click on a tab's "X" closes
# it (the shown one too: the tab now in its place is shown), an address
# typed into the address box and Enter load it, and the
# program ends with status 0 through a click on the caption's close box,
# through Alt+F4 and through a click on the toolbar's Close.
#
#   real_input_test.sh BUILD_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/support/x_session.sh"
xs_init "${1:?usage: real_input_test.sh BUILD_DIR}" real-input

# GBK 新标签, the caption Add gives a tab, as the trace writes it.
new_tab_trace=$'AddWKE(\xD0\xC2\xB1\xEA\xC7\xA9)'
typed_address='http://127.0.0.1:8/typed?q=real+input'
lacking_address='http://127.0.0.1:8/ก?q=中'
lacking_address_sent='http://127.0.0.1:8/%E0%B8%81?q=中'

click_toolbar_button() {
    local place
    xs_snap || return 1
    place=$(xs_centre "^toolbutton index=[0-9]+ id=$1 ")
    [ -n "$place" ] || { xs_fail "no toolbar button $1"; return 1; }
    xs_click $place
}

# Each scenario stops at its first failure; the program is then stopped.

# Add twice, "X" on the first tab, an address typed into the second, then
# the caption's close box.
add_close_type_and_close_box() {
    click_toolbar_button 5103 && xs_wait_snap '^tabs count=1 selected=0$' || return 1
    click_toolbar_button 5103 && xs_wait_snap '^tabs count=2 selected=1$' || return 1
    [ "$(grep -c -F -- "$new_tab_trace" "$xs_trace")" = 2 ] || xs_fail "the trace does not show two tabs added"

    local place
    place=$(xs_close_button_of 0)
    [ -n "$place" ] || { xs_fail "no close button at the first tab's place"; return 1; }
    xs_click $place && xs_wait_snap '^tabs count=1 ' && xs_wait_log "wkeDestroyWebWindow 1" || return 1
    printf '%s\n' "$xs_snapshot" | grep -q '^view number=1 ' && xs_fail "the first tab's view is still there"
    printf '%s\n' "$xs_snapshot" | grep -q '^view number=2 .*visible=1' || xs_fail "the second tab's page does not show"

    xs_click $(xs_centre '^child id=1001 ') && xs_wait_focus && xs_wait_snap '^focus id=1001 ' || return 1
    xdotool type --delay 10 "$typed_address"
    xdotool key Return
    xs_wait_log "wkeLoadURL 2 $typed_address" || return 1

    # A Thai letter, which GBK lacks, beside a Chinese one: the first goes to
    # the engine percent-encoded, the second as itself, neither as "?".
    xdotool key ctrl+a
    xdotool type --delay 100 "$lacking_address"
    xdotool key Return
    xs_wait_log "wkeLoadURL 2 $lacking_address_sent" || return 1

    xs_snap && place=$(xs_centre '^closebox ')
    [ -n "$place" ] || { xs_fail "no close box found"; return 1; }
    xs_click $place
}

# Three tabs by clicks on Add; a click on the "X" of the shown (last) tab
# shows the tab now last, with its page; then Alt+F4.
close_the_shown_tab() {
    local tabs
    for tabs in 1 2 3; do
        click_toolbar_button 5103 && xs_wait_snap "^tabs count=$tabs selected=$((tabs - 1))\$" || return 1
    done
    local place
    place=$(xs_close_button_of 2)
    [ -n "$place" ] || { xs_fail "no close button at the third tab's place"; return 1; }
    xs_click $place && xs_wait_snap '^tabs count=2 selected=1$' || return 1
    printf '%s\n' "$xs_snapshot" | grep -q '^view number=2 .*visible=1' || xs_fail "the second tab's page does not show"
    printf '%s\n' "$xs_snapshot" | grep -q '^view number=1 .*visible=1' && xs_fail "the first tab's page shows"
    alt_f4
}

alt_f4() {
    xs_click $(xs_centre '^child id=1003 ') && xs_wait_focus && xdotool key alt+F4
}

toolbar_close() {
    click_toolbar_button 5101
}

run_scenario() {
    local open_tabs_at_end=$2
    xs_start "$1"
    if xs_wait_ready && xs_snap && "$1"; then
        xs_wait_exit
        xs_expect_ending "$open_tabs_at_end"
    else
        xs_wait_exit 1
    fi
}

run_scenario add_close_type_and_close_box 1
run_scenario close_the_shown_tab 2
run_scenario alt_f4 0
run_scenario toolbar_close 0
xs_finish
