#!/usr/bin/env bash
# End-to-end test of the demo program on the SDL2 backend under Xvfb: finds
# the window by its title, checks the client size, takes a screenshot and
# checks the background colour, that the lit bump is drawn where the
# frame places it (x 144..655, y 30..541) and that the dark-red rate
# read-out stands near the top-right corner, then presses and releases Escape
# with xdotool and checks the exit code 1 and the peak memory line. Before
# that it clicks "High Velmora" where the layout places it and checks from
# a second screenshot that the option's dot moved from "Low Velmora" to it
# and that the bump now shows the 16-bit height map: the quantisation
# rings of the 8-bit map, steps of the light between neighbouring pixels
# along a radius, are gone. Also
# checks that without a display the demo says so, says how to run
# without one, and ends. Exit 77
# (skipped) when the X tools are missing.
set -u

demo=${1:?usage: run_demo.sh path/to/velmora_demo}
source "$(dirname "$0")/../../support/x11_session.sh"
require_x_tools

cd "$work"

# Without a display the window cannot open: a clear line, and an end.
DISPLAY= timeout 20 "$demo" >"$work/nodisplay.txt" 2>&1
code=$?
[ "$code" -eq 1 ] || fail "without a display the demo should end with 1, got $code"
grep -q "cannot be opened" "$work/nodisplay.txt" ||
    fail "without a display no clear console line: $(cat "$work/nodisplay.txt")"
grep -q "^To run without a display: set VELMORA_PLATFORM=memory .*xvfb-run -a.*velmora_capture" \
    "$work/nodisplay.txt" ||
    fail "without a display no line saying how to run without one: $(cat "$work/nodisplay.txt")"
# The sanitizer build's leak check ends with the same code: read its report.
! grep -q "LeakSanitizer" "$work/nodisplay.txt" ||
    fail "without a display the demo leaks: $(cat "$work/nodisplay.txt")"

start_xvfb 1024 768

# The demo runs from its own folder, where the build puts its data files.
(cd "$(dirname "$demo")" && exec "$demo") >"$work/demo.txt" 2>&1 &
program_pid=$!

title='High Velmora demo (by Orvandel)'
if ! wait_for_window "$title"; then
    fail "no window titled '$title': $(cat "$work/demo.txt")"
    exit 1
fi

info=$(xwininfo -id "$window")
echo "$info" | grep -qF "\"$title\"" || fail "title: $info"
width=$(echo "$info" | awk '/^ *Width:/ {print $2}')
height=$(echo "$info" | awk '/^ *Height:/ {print $2}')
left=$(echo "$info" | awk '/Absolute upper-left X:/ {print $4}')
top=$(echo "$info" | awk '/Absolute upper-left Y:/ {print $4}')
[ "$width" = 800 ] && [ "$height" = 600 ] || fail "client area ${width}x${height}, expected 800x600"

sleep 1
take_screenshot
[ -n "${VELMORA_E2E_SHOT:-}" ] && convert "$work/shot.xwd" "$VELMORA_E2E_SHOT"

pixel() {  # client x, y -> rrggbb
    screen_pixel $(($1 + left)) $(($2 + top))
}
background=80afd2
for point in "10 10" "790 590" "143 286" "656 286" "400 29" "400 542"; do
    set -- $point
    got=$(pixel "$1" "$2")
    [ "$got" = "$background" ] || fail "background at ($1, $2) is $got, expected $background"
done
for point in "144 30" "655 541" "400 286" "300 200"; do
    set -- $point
    got=$(pixel "$1" "$2")
    [ "$got" != "$background" ] || fail "the lit bump is missing at ($1, $2)"
done

# The read-out "Fps: ..." starts 100 pixels left of the right edge, 7
# below the top: its glyphs are dark red (128, 0, 0) where they cover a
# pixel fully, and blends of it with the background at their edges.
readout=$(convert "$work/shot.xwd" -crop "100x20+$((left + 700))+$((top + 5))" -depth 8 txt:- |
    awk -F'[(),]+' 'NR > 1 && $3 >= 100 && $4 < 64 && $5 < 64 { n++ } END { print n + 0 }')
[ "$readout" -ge 10 ] || fail "no dark-red read-out near the top-right corner ($readout pixels)"

# The option buttons are 200 x 36 with their bottom edge 9 above the
# client's bottom: "Low Velmora" from x 37, "High Velmora" 37 right of it,
# from x 274, both y 555 to 591. Each shows its ring 2 right of its left
# edge, centred in its height; the selected one has the dark dot inside.
low_dot_x=45 high_dot_x=282 dot_y=573
click_x=374 click_y=573

brightness() {  # client x, y -> r + g + b
    local rgb
    rgb=$(pixel "$1" "$2")
    echo $((16#${rgb:0:2} + 16#${rgb:2:2} + 16#${rgb:4:2}))
}
dark_dot=300  # below this sum of components, the dot

# Steps of at least 8 (in the sum of the components) between neighbouring
# pixels along the four radii of the bump from its centre (400, 286).
light_steps() {
    convert "$work/shot.xwd" -crop "431x431+$((left + 185))+$((top + 71))" -depth 8 rgb:- |
        od -An -tu1 -v | awk '
            { for (i = 1; i <= NF; ++i) b[n++] = $i }
            function at(x, y,   k) { k = (y * 431 + x) * 3; return b[k] + b[k + 1] + b[k + 2] }
            END {
                split("1 0 -1 0 0 1 0 -1", d, " ")
                for (r = 1; r <= 4; ++r) {
                    dx = d[2 * r - 1]; dy = d[2 * r]
                    previous = at(215, 215)
                    for (s = 1; s <= 214; ++s) {
                        v = at(215 + dx * s, 215 + dy * s)
                        if (v - previous >= 8 || previous - v >= 8) steps++
                        previous = v
                    }
                }
                print steps + 0
            }'
}

[ "$(brightness $low_dot_x $dot_y)" -lt $dark_dot ] || fail "\"Low Velmora\" is not selected at start"
[ "$(brightness $high_dot_x $dot_y)" -ge $dark_dot ] || fail "\"High Velmora\" is selected at start"
steps_low=$(light_steps)
[ "$steps_low" -ge 100 ] || fail "the 8-bit bump shows only $steps_low steps along its radii"

xdotool mousemove --window "$window" $click_x $click_y click 1
sleep 1
take_screenshot
[ -n "${VELMORA_E2E_HIGH_SHOT:-}" ] && convert "$work/shot.xwd" "$VELMORA_E2E_HIGH_SHOT"
[ "$(brightness $high_dot_x $dot_y)" -lt $dark_dot ] || fail "the click did not select \"High Velmora\""
[ "$(brightness $low_dot_x $dot_y)" -ge $dark_dot ] || fail "\"Low Velmora\" kept its dot"
steps_high=$(light_steps)
echo "light steps along the radii: 8-bit $steps_low, 16-bit $steps_high"
[ "$steps_high" -lt $((steps_low / 4)) ] ||
    fail "the bump still shows rings: $steps_high steps along its radii (8-bit: $steps_low)"

# Pressing Escape alone does not end the demo; releasing it does.
xdotool keydown --window "$window" Escape
sleep 0.5
kill -0 "$program_pid" 2>/dev/null || fail "the demo ended on pressing Escape"
xdotool keyup --window "$window" Escape
for _ in $(seq 100); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$program_pid" 2>/dev/null; then
    fail "the demo did not end after Escape was released"
else
    wait "$program_pid"
    code=$?
    program_pid=
    [ "$code" -eq 1 ] || fail "exit code $code, expected 1"
fi
count=$(grep -c '^Max use of memory: [0-9]* bytes$' "$work/demo.txt")
[ "$count" = 1 ] || fail "the peak memory line appears $count times: $(cat "$work/demo.txt")"

finish "demo end-to-end: all checks passed"
