# Shared by the end-to-end scripts that run a program in a real window:
# checks for the X tools, a private Xvfb display, failure counting and
# clean-up. Source it, then call require_x_tools and start_xvfb.

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Exit 77 (skipped) when a tool the checks use is missing.
require_x_tools() {
    for tool in Xvfb xdpyinfo xdotool xwininfo xwd convert od timeout "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIP: $tool is not installed"
            exit 77
        fi
    done
}

work=$(mktemp -d)
xvfb_pid=
program_pid=
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

unset WAYLAND_DISPLAY
export SDL_VIDEODRIVER=x11
export SDL_AUDIODRIVER=dummy
# In sanitizer builds, leaks of the system libraries are not the program's.
export LSAN_OPTIONS="suppressions=$(dirname "${BASH_SOURCE[0]}")/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# Starts Xvfb on a free display of the given size and exports DISPLAY once
# the server answers a client. Two servers starting at the same moment can
# race for one display number, and then a program meant for one of them may
# reach the other and lose it when that one's test ends; so the starts of
# all the scripts, of every build tree, take turns under one lock file. A
# server that does not answer is replaced, up to three times.
start_xvfb() {  # width height
    screen_width=$1
    local turn
    exec {turn}>"/tmp/velmora-xvfb-start.lock"
    flock -w 60 "$turn" || true
    start_xvfb_locked "$@"
    local started=$?
    flock -u "$turn"
    exec {turn}>&-
    return $started
}

start_xvfb_locked() {  # width height
    for _ in 1 2 3; do
        rm -f "$work/display"
        Xvfb -displayfd 3 -screen 0 "${1}x${2}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
        xvfb_pid=$!
        for _ in $(seq 100); do
            [ -s "$work/display" ] && break
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.1
        done
        if [ -s "$work/display" ]; then
            export DISPLAY=":$(head -n1 "$work/display")"
            for _ in $(seq 50); do
                xdpyinfo >/dev/null 2>&1 && return 0
                kill -0 "$xvfb_pid" 2>/dev/null || break
                sleep 0.1
            done
        fi
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
        xvfb_pid=
    done
    echo "FAIL: Xvfb did not start or answer: $(cat "$work/xvfb.log")"
    exit 1
}

# Waits for the program started as $program_pid to show a window titled
# exactly TITLE; sets $window to its id, or to nothing when the program
# ended or no such window came within ten seconds.
wait_for_window() {  # title
    local pattern="^$(printf '%s' "$1" | sed 's/[][().*^$\\]/\\&/g')$"
    window=
    for _ in $(seq 100); do
        window=$(xdotool search --name "$pattern" 2>/dev/null | head -n1)
        [ -n "$window" ] && return 0
        kill -0 "$program_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# Presses Escape in $window and checks that the program of $program_pid
# ends within ten seconds with the exit code CODE (LOG is its console).
end_with_escape() {  # program name, code, log
    xdotool key --window "$window" Escape
    for _ in $(seq 100); do
        kill -0 "$program_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$program_pid" 2>/dev/null; then
        fail "the $1 did not end after Escape"
        return
    fi
    wait "$program_pid"
    local code=$?
    program_pid=
    [ "$code" -eq "$2" ] || fail "exit code $code, expected $2: $(cat "$3")"
}

# A screenshot of the whole screen as raw RGB bytes in $work/shot.rgb.
take_screenshot() {
    xwd -root -silent >"$work/shot.xwd" && convert "$work/shot.xwd" -depth 8 "rgb:$work/shot.rgb"
}

# The colour at screen (x, y) of the last screenshot, as rrggbb.
screen_pixel() {
    od -An -tx1 -j $(( ($2 * screen_width + $1) * 3 )) -N3 "$work/shot.rgb" | tr -d ' \n'
}

# Ends the script with the verdict.
finish() {  # success message
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed"
        exit 1
    fi
    echo "$1"
}
