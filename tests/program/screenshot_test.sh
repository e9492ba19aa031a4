#!/usr/bin/env bash
# Screenshots of the main window with three tabs open, at 96 and 144 DPI,
# saved as BUILD_DIR/screenshots/main-window-<dpi>dpi.png for people to look
# at. Checked only for what a screenshot shows reliably: the window is not
# blank, and the toolbar row and the tab row have content.
#
#   screenshot_test.sh BUILD_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/support/x_session.sh"
xs_init "${1:?usage: screenshot_test.sh BUILD_DIR}" screenshots
shots="$xs_build/screenshots"
mkdir -p "$shots"

# The tab row's captions: a short title, 9 Chinese characters (cut in the
# tab, whole in the caption: 中文标题很长的页面), and the page left loading.
titles=(
    'Example'
    '\xE4\xB8\xAD\xE6\x96\x87\xE6\xA0\x87\xE9\xA2\x98\xE5\xBE\x88\xE9\x95\xBF\xE7\x9A\x84\xE9\xA1\xB5\xE9\x9D\xA2'
)

# Distinct colours in an image, or in a part of it (WIDTHxHEIGHT+X+Y).
colours() {
    local crop=()
    [ -n "${2:-}" ] && crop=(-crop "$2" +repage)
    convert "$1" "${crop[@]}" -format '%k' info:
}

# A screen rectangle left,top,right,bottom clipped to the screen, as
# WIDTHxHEIGHT+X+Y, its place taken from the origin ORIGIN_X,ORIGIN_Y.
geometry_of() {
    local left top right bottom origin_x origin_y
    IFS=, read -r left top right bottom <<<"$1"
    IFS=, read -r origin_x origin_y <<<"${2:-0,0}"
    [ "$left" -lt 0 ] && left=0
    [ "$top" -lt 0 ] && top=0
    echo "$((right - left))x$((bottom - top))+$((left - origin_x))+$((top - origin_y))"
}

# Three tabs opened through the toolbar's command, two of them titled, the
# current one given an address; then the picture.
open_tabs_and_take_screenshot() {
    local tab view
    for tab in 1 2 3; do
        xs_ctl command "$xs_app" 5103 >/dev/null || { xs_fail "Add was not dispatched"; return 1; }
    done
    for view in 1 2; do
        xs_ctl ask "$xs_app" title "$view" "${titles[view - 1]}" >/dev/null ||
            { xs_fail "no title for view $view"; return 1; }
    done
    xs_ctl ask "$xs_app" url 3 'http://127.0.0.1/screenshot' >/dev/null || { xs_fail "no address for view 3"; return 1; }
    xs_wait_snap '^tabs count=3 selected=2$' || return 1

    local window toolbar row_left row_top row_right row_bottom tab_row origin_x origin_y origin
    window=$(xs_field '^main ' window)
    toolbar=$(xs_field '^child id=5100 ' screen)
    IFS=, read -r row_left row_top _ row_bottom <<<"$(xs_field '^tab index=0 ' screen)"
    IFS=, read -r _ _ row_right _ <<<"$(xs_field '^tab index=2 ' screen)"
    tab_row="$row_left,$row_top,$row_right,$row_bottom"
    # The screenshot starts at the window's corner on the screen.
    IFS=, read -r origin_x origin_y _ <<<"$window"
    origin="$((origin_x < 0 ? 0 : origin_x)),$((origin_y < 0 ? 0 : origin_y))"

    local shot="$shots/$xs_name.png"
    # Nothing of another program may lie above the window when it is taken.
    xdotool windowraise "$xs_window"
    xs_snap
    import -window root -crop "$(geometry_of "$window")" +repage "$shot" 2>/dev/null && [ -s "$shot" ] ||
        { xs_fail "no screenshot could be taken"; return 1; }
    local window_colours toolbar_colours tab_row_colours
    window_colours=$(colours "$shot")
    toolbar_colours=$(colours "$shot" "$(geometry_of "$toolbar" "$origin")")
    tab_row_colours=$(colours "$shot" "$(geometry_of "$tab_row" "$origin")")
    xs_note "$shot: $(identify -format '%wx%h' "$shot"), colours: window $window_colours," \
        "toolbar $toolbar_colours, tab row $tab_row_colours"
    [ "$window_colours" -ge 32 ] || xs_fail "the window looks blank ($window_colours colours)"
    [ "$toolbar_colours" -ge 8 ] || xs_fail "the toolbar row looks empty ($toolbar_colours colours)"
    [ "$tab_row_colours" -ge 4 ] || xs_fail "the tab row looks empty ($tab_row_colours colours)"
    xs_ctl command "$xs_app" 5101 >/dev/null
}

for dpi in 96 144; do
    xs_start "main-window-${dpi}dpi" "$dpi"
    if xs_wait_ready && xs_snap && open_tabs_and_take_screenshot; then
        xs_wait_exit
        xs_expect_ending 3
    else
        xs_wait_exit 1
    fi
done

xs_finish
