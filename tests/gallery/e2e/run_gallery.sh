#!/usr/bin/env bash
# End-to-end test of the widget gallery on the SDL2 backend under Xvfb: finds
# the window by its title and checks its client size, then drags the
# editor form by its title bar with xdotool and checks from screenshots
# that the title bar left its old place and now stands 300 pixels lower,
# clicks into the single-line text box at its new place, types into it and
# checks that the box's pixels changed with the text, and ends the gallery
# by releasing Escape (exit code 0). Exit 77 (skipped) when the X tools
# are missing.
set -u

gallery=${1:?usage: run_gallery.sh path/to/velmora_gallery data-directory}
data=${2:?usage: run_gallery.sh path/to/velmora_gallery data-directory}
source "$(dirname "$0")/../../support/x11_session.sh"
require_x_tools compare

start_xvfb 1280 1024

(cd "$data" && exec "$gallery") >"$work/gallery.txt" 2>&1 &
program_pid=$!

title='Velmora widget gallery'
if ! wait_for_window "$title"; then
    fail "no window titled '$title': $(cat "$work/gallery.txt")"
    exit 1
fi

info=$(xwininfo -id "$window")
width=$(echo "$info" | awk '/^ *Width:/ {print $2}')
height=$(echo "$info" | awk '/^ *Height:/ {print $2}')
left=$(echo "$info" | awk '/Absolute upper-left X:/ {print $4}')
top=$(echo "$info" | awk '/Absolute upper-left Y:/ {print $4}')
[ "$width" = 1024 ] && [ "$height" = 768 ] || fail "client area ${width}x${height}, expected 1024x768"

pixel() {  # client x, y -> rrggbb
    screen_pixel $(($1 + left)) $(($2 + top))
}
# The client rectangle x, y, w, h of the last screenshot as a PNG.
crop() {  # x y w h file
    convert "$work/shot.xwd" -crop "${3}x${4}+$(($1 + left))+$(($2 + top))" +repage "$5"
}
page=ccd6e0  # the page's background

sleep 1
take_screenshot
[ -n "${VELMORA_E2E_SHOT:-}" ] && convert "$work/shot.xwd" "$VELMORA_E2E_SHOT"
# The editor form's title bar runs from x 334 to 616 at y 14 to 32; 300
# pixels lower there is only the page.
[ "$(pixel 370 22)" != $page ] || fail "no title bar at (370, 22) at start"
[ "$(pixel 370 322)" = $page ] || fail "(370, 322) is $(pixel 370 322) at start, not the page"

# Drag the form by its title bar, 300 pixels down in steps, as a hand would.
xdotool mousemove --window "$window" 370 22 mousedown 1
for step in $(seq 30 30 300); do
    xdotool mousemove --window "$window" 370 $((22 + step))
    sleep 0.05
done
xdotool mouseup 1
sleep 0.5
take_screenshot
[ "$(pixel 370 22)" = $page ] || fail "the title bar is still at (370, 22) after the drag: $(pixel 370 22)"
[ "$(pixel 370 322)" != $page ] || fail "no title bar at (370, 322) after the drag"

# The single-line box moved with its form: (342, 341) to (606, 383), its
# line of text across the middle; a click right of the text puts the caret
# at its end.
xdotool mousemove --window "$window" 600 362 click 1
sleep 0.5
take_screenshot
crop 344 343 260 38 "$work/box-before.png"
xdotool type --window "$window" --delay 50 "typed by xdotool"
sleep 0.5
take_screenshot
crop 344 343 260 38 "$work/box-after.png"
changed=$(compare -metric AE "$work/box-before.png" "$work/box-after.png" null: 2>&1)
changed=${changed%% *}
[ "${changed:-0}" -ge 100 ] 2>/dev/null ||
    fail "typing changed only '$changed' pixels of the text box"
[ -n "${VELMORA_E2E_TYPED_SHOT:-}" ] && convert "$work/shot.xwd" "$VELMORA_E2E_TYPED_SHOT"

end_with_escape gallery 0 "$work/gallery.txt"

finish "gallery end-to-end: all checks passed"
