#!/usr/bin/env bash
# End-to-end test of the SDL2 backend: runs window_probe under Xvfb and
# checks with the standard X tools the window's title and client size, the
# presented pixels and margins in a screenshot for the 32-, 24- and 16-bit
# formats, and that a key pressed and released with xdotool reaches the
# application's callbacks. Then shapes the window with a region and checks
# that the X server holds the shape and that points outside the region show
# the window lying behind, points inside the probe's own pixels. Also checks
# that without a display the probe says so and ends, and that where windows
# cannot be shaped the region is refused, said so, and the window still
# opens. Exit 77 (skipped) when the X tools are missing.
set -u

probe=${1:?usage: run_window_probe.sh path/to/window_probe}
source "$(dirname "$0")/../../support/x11_session.sh"
require_x_tools xlogo import

# Without a display the window cannot open: a clear line, and an end,
# whether SDL is told to use X11 or left to choose.
for driver in x11 default; do
    if [ "$driver" = default ]; then
        DISPLAY= env -u SDL_VIDEODRIVER timeout 20 "$probe" --seconds 5 >"$work/nodisplay.txt" 2>&1
    else
        DISPLAY= SDL_VIDEODRIVER=$driver timeout 20 "$probe" --seconds 5 >"$work/nodisplay.txt" 2>&1
    fi
    code=$?
    if [ "$code" -ne 3 ]; then
        fail "without a display (driver '$driver') the probe should end with 3, got $code"
    fi
    if ! grep -q "The window < Velmora window probe > cannot be opened" "$work/nodisplay.txt"; then
        fail "without a display (driver '$driver') no clear console line: $(cat "$work/nodisplay.txt")"
    fi
done

# SDL's offscreen driver has no shaped windows: the region is refused with
# a reason, and the window opens and presents all the same (the probe runs
# until its time is up, 2).
DISPLAY= SDL_VIDEODRIVER=offscreen timeout 20 "$probe" --region 1 --seconds 1 >"$work/unshaped.txt" 2>&1
code=$?
[ "$code" -eq 2 ] || fail "offscreen: the probe should run out of time (2), got $code: $(cat "$work/unshaped.txt")"
grep -q "^region refused: the window cannot be shaped: the display has no shaped windows$" "$work/unshaped.txt" ||
    fail "offscreen: the refused region is not reported: $(cat "$work/unshaped.txt")"
grep -q "^ready 320x240$" "$work/unshaped.txt" ||
    fail "offscreen: the window did not open and present: $(cat "$work/unshaped.txt")"

# A display of our own on a free number.
start_xvfb 1024 768

label=
expect_pixel() {  # x y rrggbb what
    local got
    got=$(screen_pixel "$1" "$2")
    [ "$got" = "$3" ] || fail "$label: $4 at ($1, $2) is $got, expected $3"
}

# xwd reads a window with a colour map of its own (as SDL's windows have)
# by its whole rectangle, shape or not; import reads the screen as it shows,
# which is what the shaped window's checks need.
take_screenshot_as_shown() {
    import -window root -silent "$work/shot.png" && convert "$work/shot.png" -depth 8 "rgb:$work/shot.rgb"
}

# Client-area pixel checks: expect_client x y rrggbb what, with the client
# area's top-left corner on the screen in $left, $top.
expect_client() {
    expect_pixel $(($left + $1)) $(($top + $2)) "$3" "$4"
}

wait_for_line() {  # file pattern
    for _ in $(seq 100); do
        grep -q "$2" "$1" && return 0
        kill -0 "$program_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

red=ff0000
blue=0000ff
margin=0a246a  # system colour 11

# Escape ends the probe with 0 after its release reached the callbacks.
end_probe() {  # output file
    xdotool key Escape
    for _ in $(seq 50); do
        kill -0 "$program_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$program_pid" 2>/dev/null; then
        fail "$label: Escape did not end the probe"
        kill "$program_pid"
    fi
    wait "$program_pid"
    code=$?
    program_pid=
    [ "$code" -eq 0 ] || fail "$label: exit code $code: $(cat "$1")"
    grep -q "^key up 27 27$" "$1" || fail "$label: no Escape release: $(cat "$1")"
}

for format in 24 21 14; do
    label="format $format"
    out="$work/probe_$format.txt"
    "$probe" --format "$format" --seconds 60 >"$out" 2>&1 &
    program_pid=$!
    if ! wait_for_line "$out" "^ready"; then
        fail "format $format: the probe did not present: $(cat "$out")"
        kill "$program_pid" 2>/dev/null
        program_pid=
        continue
    fi
    grep -q "^ready 320x240$" "$out" || fail "format $format: client size reported as $(grep ready "$out")"

    window=$(xdotool search --name '^Velmora window probe$' | head -n1)
    if [ -z "$window" ]; then
        fail "format $format: no window titled 'Velmora window probe'"
    else
        info=$(xwininfo -id "$window")
        echo "$info" | grep -q '"Velmora window probe"' || fail "format $format: title: $info"
        width=$(echo "$info" | awk '/^ *Width:/ {print $2}')
        height=$(echo "$info" | awk '/^ *Height:/ {print $2}')
        left=$(echo "$info" | awk '/Absolute upper-left X:/ {print $4}')
        top=$(echo "$info" | awk '/Absolute upper-left Y:/ {print $4}')
        [ "$width" = 320 ] && [ "$height" = 240 ] || fail "format $format: client area ${width}x${height}"

        sleep 0.3
        take_screenshot
        # The image covers x 60..259, y 70..169 of the client area: red above,
        # blue below; every margin shows system colour 11.
        x=$((left + 60)); y=$((top + 70))
        expect_pixel $((x)) $((y)) $red "image top-left"
        expect_pixel $((x + 199)) $((y + 49)) $red "image upper half"
        expect_pixel $((x)) $((y + 50)) $blue "image lower half"
        expect_pixel $((x + 199)) $((y + 99)) $blue "image bottom-right"
        expect_pixel $((x - 1)) $((y + 10)) $margin "left margin"
        expect_pixel $((x + 200)) $((y + 10)) $margin "right margin"
        expect_pixel $((x + 10)) $((y - 1)) $margin "top margin"
        expect_pixel $((x + 10)) $((y + 100)) $margin "bottom margin"
        expect_pixel $((left)) $((top)) $margin "client top-left"
        expect_pixel $((left + 319)) $((top + 239)) $margin "client bottom-right"
    fi

    if [ "$format" = 24 ]; then
        xdotool keydown a
        sleep 0.1
        xdotool keyup a
        wait_for_line "$out" "^key up 97 65$" || fail "the key 'a' did not reach the callbacks: $(cat "$out")"
        grep -q "^key down 97 65$" "$out" || fail "no key-down of 'a': $(cat "$out")"
    fi
    end_probe "$out"
done

# The shaped window. A window of one colour lies behind the probe, so that
# every point outside the probe's region must show that colour.
label=shaped
behind=4b7d2e
xlogo -geometry 480x400+0+0 -bg "#$behind" -fg "#$behind" >/dev/null 2>&1 &
backdrop_pid=$!
for _ in $(seq 100); do
    [ -n "$(xdotool search --name '^xlogo$' 2>/dev/null)" ] && break
    sleep 0.1
done
# The backdrop is drawn some time after its window appears, later on a
# busy machine: wait until the screen shows it.
for _ in $(seq 50); do
    take_screenshot_as_shown
    [ "$(screen_pixel 100 100)" = "$behind" ] && break
    sleep 0.1
done
left=0 top=0
expect_client 100 100 $behind "the window behind, before the probe"

out="$work/probe_shaped.txt"
"$probe" --format 24 --region 1 --seconds 60 >"$out" 2>&1 &
program_pid=$!
if ! wait_for_line "$out" "^ready"; then
    fail "shaped: the probe did not present: $(cat "$out")"
else
    grep -q "^region set$" "$out" || fail "shaped: the region is not in force: $(cat "$out")"
    window=$(xdotool search --name '^Velmora window probe$' | head -n1)
    if [ -z "$window" ]; then
        fail "shaped: no window titled 'Velmora window probe'"
    else
        # Moved and grown after it was shaped: the shape follows.
        info=$(xwininfo -shape -id "$window")
        width=$(echo "$info" | awk '/^ *Width:/ {print $2}')
        height=$(echo "$info" | awk '/^ *Height:/ {print $2}')
        left=$(echo "$info" | awk '/Absolute upper-left X:/ {print $4}')
        top=$(echo "$info" | awk '/Absolute upper-left Y:/ {print $4}')
        [ "$width" = 320 ] && [ "$height" = 240 ] || fail "shaped: client area ${width}x${height}"
        [ "$left" = 40 ] && [ "$top" = 30 ] || fail "shaped: client area at ($left, $top), expected (40, 30)"
        echo "$info" | grep -Eq 'Window shape extents: +280x200\+20\+20$' ||
            fail "shaped: the X server holds no shape of 280x200 at (20, 20): $info"

        sleep 0.3
        take_screenshot_as_shown
        # Inside: client x 20..299, y 20..219, less x >= 160 with y >= 120.
        expect_client 60 70 $red "image top-left"
        expect_client 259 119 $red "image upper right, last row above the cut"
        expect_client 60 169 $blue "image bottom-left"
        expect_client 159 169 $blue "image lower half, last column before the cut"
        expect_client 20 20 $margin "region top-left"
        expect_client 299 20 $margin "region top-right"
        expect_client 299 119 $margin "right end of a row that is inside to its end"
        expect_client 20 219 $margin "region bottom-left"
        # Outside: the cut-away quarter (image and margin) and the border
        # strips around the mask show the window behind.
        expect_client 160 120 $behind "cut-away corner"
        expect_client 259 169 $behind "image bottom-right, cut away"
        expect_client 200 200 $behind "margin, cut away"
        expect_client 19 20 $behind "left of the mask"
        expect_client 300 20 $behind "right of the mask"
        expect_client 20 19 $behind "above the mask"
        expect_client 20 220 $behind "below the mask"
        expect_client 0 0 $behind "client top-left"
        expect_client 319 239 $behind "client bottom-right"
        echo "shaped: inside (60, 70) $(screen_pixel $((left + 60)) $((top + 70))), (20, 20) $(screen_pixel $((left + 20)) $((top + 20))); outside (259, 169) $(screen_pixel $((left + 259)) $((top + 169))), (0, 0) $(screen_pixel $((left)) $((top)))"
    fi
    # Keys still reach the shaped window, which took the place of the first.
    xdotool keydown a
    sleep 0.1
    xdotool keyup a
    wait_for_line "$out" "^key up 97 65$" || fail "shaped: the key 'a' did not reach the callbacks: $(cat "$out")"
fi
end_probe "$out"
kill "$backdrop_pid" 2>/dev/null
wait "$backdrop_pid" 2>/dev/null

finish "window probe: title, client size, pixels, margins, keys and shape as expected"
