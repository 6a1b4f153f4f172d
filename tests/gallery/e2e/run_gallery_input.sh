#!/usr/bin/env bash
# End-to-end test of the gallery's keyboard, clipboard and wheel input on the
# SDL2 backend under Xvfb, with a French keyboard layout set by setxkbmap:
# clicks into the single-line text box and types " é" with xdotool, selects
# the word "Type" with a double click, copies it with Control+C and pastes
# it at the end with End and Control+V, then turns the mouse wheel two
# notches down over the scroll space. Each step is checked on a screenshot
# against the frame the headless gallery draws for the same input (the
# box must read "Type here éType", the list must have moved 20 pixels up),
# and the wheel must not press the item under the pointer. Exit 77
# (skipped) when the X tools are missing.
set -u

gallery=${1:?usage: run_gallery_input.sh path/to/velmora_gallery data-directory}
data=${2:?usage: run_gallery_input.sh path/to/velmora_gallery data-directory}
source "$(dirname "$0")/../../support/x11_session.sh"
require_x_tools compare setxkbmap

start_xvfb 1280 1024
setxkbmap fr || fail "setxkbmap fr failed"

(cd "$data" && exec "$gallery") >"$work/gallery.txt" 2>&1 &
program_pid=$!
title='Velmora widget gallery'
if ! wait_for_window "$title"; then
    fail "no window titled '$title': $(cat "$work/gallery.txt")"
    exit 1
fi
info=$(xwininfo -id "$window")
left=$(echo "$info" | awk '/Absolute upper-left X:/ {print $4}')
top=$(echo "$info" | awk '/Absolute upper-left Y:/ {print $4}')

# The single-line box's text and the scroll space's inside, in client pixels.
box="260x38+344+43"
list="296x196+12+322"
# The client rectangle (WxH+X+Y) of the last screenshot as a PNG.
crop() {  # geometry file
    local size=${1%%+*} at=${1#*+}
    convert "$work/shot.xwd" -crop "${size}+$((${at%%+*} + left))+$((${at#*+} + top))" +repage "$2"
}
# The same rectangle of a headless frame.
crop_frame() {  # frame geometry file
    convert "$1" -crop "$2" +repage "$3"
}
differing() {  # a.png b.png -> the number of pixels that differ
    local count
    count=$(compare -metric AE "$1" "$2" null: 2>&1)
    echo "${count%% *}"
}

sleep 1
take_screenshot
crop "$box" "$work/box-start.png"

# Type " é" at the end of "Type here".
xdotool mousemove --window "$window" 600 62 click 1
sleep 0.3
xdotool type --window "$window" --delay 80 " é"
# A loaded machine (or the sanitizer build) may take a while to draw what
# was typed: look again until it shows, for up to ten seconds.
for try in $(seq 20); do
    sleep 0.5
    take_screenshot
    crop "$box" "$work/box-typed.png"
    [ "$(differing "$work/box-start.png" "$work/box-typed.png")" -ge 20 ] 2>/dev/null && break
done
[ "$(differing "$work/box-start.png" "$work/box-typed.png")" -ge 20 ] 2>/dev/null ||
    fail "typing ' é' did not change the text box"

# Double-click "Type", copy it, paste it at the end.
xdotool mousemove --window "$window" 354 62 click --repeat 2 --delay 120 1
sleep 0.3
xdotool key --window "$window" ctrl+c End ctrl+v
sleep 0.5
# The wheel over the scroll space, two notches down (button 5).
xdotool mousemove --window "$window" 150 420
sleep 0.3
xdotool click 5
sleep 0.2
xdotool click 5
sleep 0.5
# The headless gallery with the same input: the caption typed whole, the
# pointer where the wheel turned it.
(cd "$data" && "$gallery" --headless --frames 80 --capture 79 --out "$work/headless" \
    --click 1=600,62 --type "4= éType" --move 40=150,420 --wheel 42=150,420,-2) \
    >"$work/headless.txt" 2>&1 || fail "the headless gallery failed: $(cat "$work/headless.txt")"
frame="$work/headless/frame-79.png"
crop_frame "$frame" "$box" "$work/box-expected.png"
crop_frame "$frame" "$list" "$work/list-expected.png"
(cd "$data" && "$gallery" --headless --frames 45 --capture 44 --out "$work/still" \
    --move 40=150,420) >/dev/null 2>&1
crop_frame "$work/still/frame-44.png" "$list" "$work/list-unscrolled.png"

# Look until the window shows what the headless gallery shows for the same
# input, for up to ten seconds.
for try in $(seq 20); do
    take_screenshot
    crop "$box" "$work/box-pasted.png"
    crop "$list" "$work/list-scrolled.png"
    [ "$(differing "$work/box-pasted.png" "$work/box-expected.png")" = 0 ] &&
        [ "$(differing "$work/list-scrolled.png" "$work/list-expected.png")" = 0 ] && break
    sleep 0.5
done
[ -n "${VELMORA_E2E_SHOT:-}" ] && convert "$work/shot.xwd" "$VELMORA_E2E_SHOT"

changed=$(differing "$work/box-pasted.png" "$work/box-expected.png")
[ "$changed" = 0 ] || fail "the text box does not read 'Type here éType': $changed pixels differ"
changed=$(differing "$work/list-scrolled.png" "$work/list-expected.png")
[ "$changed" = 0 ] || fail "the scroll space is not two notches down: $changed pixels differ"
changed=$(differing "$work/list-unscrolled.png" "$work/list-expected.png")
[ "${changed:-0}" -ge 100 ] 2>/dev/null || fail "two notches moved the list by only $changed pixels"

end_with_escape gallery 0 "$work/gallery.txt"

finish "gallery input end-to-end: all checks passed"
