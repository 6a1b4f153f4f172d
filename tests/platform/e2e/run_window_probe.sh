#!/usr/bin/env bash
# End-to-end test of the SDL2 backend: runs window_probe under Xvfb and
# checks with the standard X tools the window's title and client size, the
# presented pixels and margins in a screenshot for the 32-, 24- and 16-bit
# formats, and that a key pressed and released with xdotool reaches the
# application's callbacks. Also checks that without a display the probe
# says so and ends. Exit 77 (skipped) when the X tools are missing.
set -u

probe=${1:?usage: run_window_probe.sh path/to/window_probe}
source "$(dirname "$0")/../../support/x11_session.sh"
require_x_tools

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

# A display of our own on a free number.
start_xvfb 1024 768

expect_pixel() {  # x y rrggbb what
    local got
    got=$(screen_pixel "$1" "$2")
    [ "$got" = "$3" ] || fail "format $format: $4 at ($1, $2) is $got, expected $3"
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

for format in 24 21 14; do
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
    xdotool key Escape
    for _ in $(seq 50); do
        kill -0 "$program_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$program_pid" 2>/dev/null; then
        fail "format $format: Escape did not end the probe"
        kill "$program_pid"
    fi
    wait "$program_pid"
    code=$?
    program_pid=
    [ "$code" -eq 0 ] || fail "format $format: exit code $code: $(cat "$out")"
    grep -q "^key up 27 27$" "$out" || fail "format $format: no Escape release: $(cat "$out")"
done

finish "window probe: title, client size, pixels, margins and keys as expected"
