#!/usr/bin/env bash
# End-to-end test of the SDL2 backend: runs window_probe under Xvfb and
# checks with the standard X tools the window's title and client size, the
# presented pixels and margins in a screenshot for the 32-, 24- and 16-bit
# formats, and that a key pressed and released with xdotool reaches the
# application's callbacks. Also checks that without a display the probe
# says so and ends. Exit 77 (skipped) when the X tools are missing.
set -u

probe=${1:?usage: run_window_probe.sh path/to/window_probe}
for tool in Xvfb xdotool xwininfo xwd convert od timeout; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

work=$(mktemp -d)
xvfb_pid=
probe_pid=
cleanup() {
    [ -n "$probe_pid" ] && kill "$probe_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# In sanitizer builds, leaks of the system libraries are not the probe's.
export LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

unset WAYLAND_DISPLAY
export SDL_VIDEODRIVER=x11
export SDL_AUDIODRIVER=dummy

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
screen_width=1024
Xvfb -displayfd 3 -screen 0 ${screen_width}x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "FAIL: Xvfb did not start: $(cat "$work/xvfb.log")"
    exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"

# The colour at (x, y) of the last screenshot, as rrggbb.
pixel() {
    od -An -tx1 -j $(( ($2 * screen_width + $1) * 3 )) -N3 "$work/shot.rgb" | tr -d ' \n'
}

expect_pixel() {  # x y rrggbb what
    local got
    got=$(pixel "$1" "$2")
    [ "$got" = "$3" ] || fail "format $format: $4 at ($1, $2) is $got, expected $3"
}

wait_for_line() {  # file pattern
    for _ in $(seq 100); do
        grep -q "$2" "$1" && return 0
        kill -0 "$probe_pid" 2>/dev/null || return 1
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
    probe_pid=$!
    if ! wait_for_line "$out" "^ready"; then
        fail "format $format: the probe did not present: $(cat "$out")"
        kill "$probe_pid" 2>/dev/null
        probe_pid=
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
        xwd -root -silent >"$work/shot.xwd" && convert "$work/shot.xwd" -depth 8 "rgb:$work/shot.rgb"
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
        kill -0 "$probe_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$probe_pid" 2>/dev/null; then
        fail "format $format: Escape did not end the probe"
        kill "$probe_pid"
    fi
    wait "$probe_pid"
    code=$?
    probe_pid=
    [ "$code" -eq 0 ] || fail "format $format: exit code $code: $(cat "$out")"
    grep -q "^key up 27 27$" "$out" || fail "format $format: no Escape release: $(cat "$out")"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "window probe: title, client size, pixels, margins and keys as expected"
