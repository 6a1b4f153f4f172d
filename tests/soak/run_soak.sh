#!/usr/bin/env bash
# Soak runs of the demo (through velmora_capture) and of the widget gallery
# (velmora_gallery --headless) on the in-memory backend, each driven for
# many passes of the frame loop by one block of input repeated every
# Block passes:
#
#   the demo:    a click on "High Velmora", then one on "Low Velmora"
#                (each flips the precision, so the height and normal maps
#                are rebuilt twice a block), mouse moves and key presses;
#   the gallery: a click into the single-line box, End, "soak!" typed and
#                five back spaces (so the text comes back to what it was
#                and does not grow), and clicks on an option (red, green
#                or blue in turn), a check box, either end of the
#                horizontal scroll bar in turn, a button of the scroll
#                space and the "Click me" button, and a mouse move.
#
#   run_soak.sh flat demo|gallery DATA_DIR PROGRAM SHORT LONG
#       Checks first, from frames of two blocks, that the block does what
#       it says (the option dot moves; the typed text shows, then goes).
#       Then runs the program for SHORT and for LONG passes under GNU time
#       and fails when the long run's maximum resident set size exceeds
#       the short run's by more than the margin below; for the demo also
#       when its own peak memory line differs between the two runs.
#   run_soak.sh leaks demo|gallery DATA_DIR PROGRAM PASSES
#       Runs the program (built with the address sanitizer) for PASSES
#       passes and fails on any sanitizer report, LeakSanitizer's included.
#
# PROGRAM is velmora_capture for the demo, velmora_gallery for the
# gallery. DATA_DIR is the folder with fonts.pak, guigfx.pak and widgets/
# (the program runs there). Exit 77 (skipped) when a tool the mode needs
# is missing.
#
# GNU time gives each run's maximum resident set size, start-up and exit
# included, without a change to the programs. The programs keep every
# scripted event and the command line holds every option, so the long
# run's script alone takes more memory than the short run's (about 1.5 MiB
# for the demo and 2.5 MiB for the gallery at 100,000 passes), all of it
# at start-up. So both runs capture the short run's last pass, and as soon
# as the long run's frame of it appears, the script reads the long run's
# high-water mark (VmHWM of /proc/PID/status, which can be read from
# outside only while the program runs). The long run may end above the
# larger of that and the short run's maximum by MarginKiB plus
# MarginPercent of the short run's size (about 1.7 MiB), no more: the
# readings differ by a few hundred KiB from run to run, and a leak of
# twenty bytes a pass, or of a small buffer a rebuild of the maps, exceeds
# the margin over 100,000 passes.
set -u

readonly Block=60        # passes of the frame loop per block of input
readonly MarginKiB=1024  # the spread of the readings, with room to spare
readonly MarginPercent=3 # and allocator slack

usage() {
    echo "usage: run_soak.sh flat demo|gallery DATA_DIR PROGRAM SHORT LONG  (LONG > SHORT)" >&2
    echo "       run_soak.sh leaks demo|gallery DATA_DIR PROGRAM PASSES" >&2
    exit 2
}
mode=${1:-}
case "$mode" in
flat) [ $# -eq 6 ] || usage ;;
leaks) [ $# -eq 5 ] || usage ;;
*) usage ;;
esac
subject=$2
case "$subject" in
demo | gallery) ;;
*) usage ;;
esac
data_dir=$3
program=$(realpath "$4")
[[ "$5" =~ ^[1-9][0-9]*$ ]] || usage
if [ "$mode" = flat ]; then
    [[ "$6" =~ ^[1-9][0-9]*$ ]] && [ "$6" -gt "$5" ] || usage
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

require() {
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIP: $tool is not installed"
            exit 77
        fi
    done
}

# Client coordinates of what the blocks click.
readonly HighVelmora=374,573 LowVelmora=137,573 # centres of the option buttons
readonly LineBox=600,62                         # the gallery's single-line box, on its line
readonly GalleryOptions=(81,95 81,119 81,143)   # "Red", "Green", "Blue"
readonly BoldCheck=209,95
readonly BarEnds=(257,201 25,201) # the horizontal bar's right and left step buttons
readonly ScrollItem=70,341        # "Item 1" of the scroll space
readonly ClickMe=81,32

# The demo's input for PASSES passes, one argument a line. "High Velmora"
# is chosen on pass b + 2, "Low Velmora" on b + 32.
demo_script() { # passes
    local b
    for ((b = 0; b + Block <= $1; b += Block)); do
        printf '%s\n' \
            --click $((b + 0))=$HighVelmora \
            --move $((b + 6))=400,286 \
            --key $((b + 10))=a \
            --key $((b + 14))=space \
            --click $((b + 30))=$LowVelmora \
            --move $((b + 36))=700,20 \
            --key $((b + 40))=tab \
            --key $((b + 44))=return
    done
}

# The gallery's input for PASSES passes: the typing is handled on passes
# b + 6 to b + 17, the back spaces on b + 20 to b + 29.
gallery_script() { # passes
    local b k=0
    for ((b = 0; b + Block <= $1; b += Block)); do
        printf '%s\n' \
            --click $((b + 0))=$LineBox \
            --key $((b + 4))=end \
            --type $((b + 6))='soak!' \
            --key $((b + 20))=back --key $((b + 20))=back --key $((b + 20))=back \
            --key $((b + 20))=back --key $((b + 20))=back \
            --click $((b + 32))=${GalleryOptions[k % 3]} \
            --click $((b + 36))=$BoldCheck \
            --click $((b + 40))=${BarEnds[k % 2]} \
            --click $((b + 44))=$ScrollItem \
            --click $((b + 48))=$ClickMe \
            --move $((b + 52))=800,400
        k=$((k + 1))
    done
}

# run NAME PASSES [more options]: the program for PASSES passes with the
# script, in the data folder, under GNU time. Its output goes to
# $work/NAME.txt, its frames to $work/NAME/; sets rss (KiB) and wall
# (seconds) and returns its exit code. With watch set to a pass that the
# run captures, also sets early to the program's resident high-water mark
# (KiB) read as soon as that frame appears, or to nothing when it could
# not be read.
watch=
run() {
    local name=$1 passes=$2
    shift 2
    local script
    if [ "$subject" = demo ]; then
        mapfile -t script < <(demo_script "$passes")
        set -- "$program" --frames "$passes" --out "$work/$name" "${script[@]}" "$@"
    else
        mapfile -t script < <(gallery_script "$passes")
        set -- "$program" --headless --frames "$passes" --out "$work/$name" "${script[@]}" "$@"
    fi
    (cd "$data_dir" && exec /usr/bin/time -f '%M %e' -o "$work/$name.time" "$@") \
        >"$work/$name.txt" 2>&1 &
    local timer=$!
    early=
    [ -n "$watch" ] && early=$(high_water_at "$timer" "$work/$name/frame-$watch.png")
    wait "$timer"
    local code=$?
    # GNU time writes a line about a non-zero exit code before its own.
    read -r rss wall < <(tail -n 1 "$work/$name.time") || { rss=0 wall=0; }
    if ! [[ "$rss" =~ ^[1-9][0-9]*$ ]]; then
        fail "$subject, $passes passes: no resident set size from GNU time: $(cat "$work/$name.time")"
        return 1
    fi
    return $code
}

# The VmHWM (KiB) of the program that GNU time (TIMER) runs, once FILE
# exists; nothing when the program ends first.
high_water_at() { # timer file
    local program_pid hwm
    while kill -0 "$1" 2>/dev/null; do
        if [ -e "$2" ]; then
            read -r program_pid _ <"/proc/$1/task/$1/children" 2>/dev/null ||
                program_pid=$(pgrep -P "$1" | head -n 1)
            hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$program_pid/status" 2>/dev/null)
            echo "$hwm"
            return
        fi
        sleep 0.02
    done
}

# The option that captures PASS (so both runs write the same one frame).
capture_at() { # pass
    if [ "$subject" = demo ]; then
        echo "--at $1=$(awk -v p="$1" 'BEGIN { printf "%.6f", p / 60 }')"
    else
        echo "--capture $1"
    fi
}

# The sum of the colour components of a pixel of a PNG file.
brightness() { # file x y
    convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- |
        awk -F'[(),]+' 'NR == 2 { print $2 + $3 + $4 }'
}

# The single-line box of a gallery frame, as raw pixels.
line_box() { # file
    convert "$1" -crop 264x42+342+41 -depth 8 rgb:- | od -An -tx1 -v
}

# That the block reaches what it aims at, from frames of its second run.
check_script() {
    local passes=$((2 * Block))
    if [ "$subject" = demo ]; then
        # Each option button shows its ring 2 right of its left edge,
        # dark inside when it is selected.
        local low_dot=45 high_dot=282 dot_y=573 dark=300
        local high=$((Block + 8)) low=$((Block + 38))
        if ! run script $passes --at $high=1 --at $low=1.5; then
            fail "the script run failed: $(tail -n 5 "$work/script.txt")"
            return
        fi
        high=$work/script/frame-$high.png low=$work/script/frame-$low.png
        [ "$(brightness "$high" $high_dot $dot_y)" -lt $dark ] &&
            [ "$(brightness "$high" $low_dot $dot_y)" -ge $dark ] ||
            fail "the block's click did not select \"High Velmora\""
        [ "$(brightness "$low" $low_dot $dot_y)" -lt $dark ] &&
            [ "$(brightness "$low" $high_dot $dot_y)" -ge $dark ] ||
            fail "the block's click did not select \"Low Velmora\""
    else
        # Pass 3: the box clicked, nothing typed yet; 19: typed; 31: the
        # back spaces done.
        if ! run script $passes --capture 3 --capture 19 --capture 31 \
            --capture $((Block + 31)); then
            fail "the script run failed: $(tail -n 5 "$work/script.txt")"
            return
        fi
        local frame=$work/script/frame
        [ "$(line_box "$frame-19.png")" != "$(line_box "$frame-3.png")" ] ||
            fail "the typed text does not show in the single-line box"
        [ "$(line_box "$frame-31.png")" = "$(line_box "$frame-3.png")" ] ||
            fail "the back spaces did not take the typed text away"
        [ "$(line_box "$frame-$((Block + 31)).png")" = "$(line_box "$frame-31.png")" ] ||
            fail "the single-line box differs from one block to the next"
    fi
}

# The demo's peak memory line (bytes of images, arrays and tables).
peak_line() { # name
    sed -n 's/^Max use of memory: \([0-9]*\) bytes$/\1/p' "$work/$1.txt"
}

check_flat() { # short long
    local short=$1 long=$2 short_rss short_wall
    local last=$((short - 1))
    # shellcheck disable=SC2046 # the capture option is two words
    if ! run short "$short" $(capture_at $last); then
        fail "$subject, $short passes: exit code not 0: $(tail -n 5 "$work/short.txt")"
        return
    fi
    short_rss=$rss short_wall=$wall
    # shellcheck disable=SC2046
    if ! watch=$last run long "$long" $(capture_at $last); then
        fail "$subject, $long passes: exit code not 0: $(tail -n 5 "$work/long.txt")"
        return
    fi
    # What the long run held once it had run as many passes as the short
    # one, its longer script included: the base for its growth.
    if ! [[ "$early" =~ ^[1-9][0-9]*$ ]]; then
        fail "$subject: the $long-pass run's high-water mark at pass $last could not be read"
        return
    fi
    local base=$((early > short_rss ? early : short_rss))
    local allowed=$((MarginKiB + short_rss * MarginPercent / 100))
    echo "$subject: max RSS $short_rss KiB in $short passes ($short_wall s);" \
        "$long passes: $early KiB at pass $last, $rss KiB in all ($wall s);" \
        "growth $((rss - short_rss)) KiB over the short run, $((rss - base)) KiB over" \
        "$base KiB, allowed $allowed KiB"
    [ "$rss" -le $((base + allowed)) ] ||
        fail "$subject: resident memory grows: $rss KiB in $long passes, $base KiB after $short"
    if [ "$subject" = demo ]; then
        local short_peak long_peak
        short_peak=$(peak_line short)
        long_peak=$(peak_line long)
        echo "demo: peak memory line $short_peak bytes in $short passes, $long_peak in $long"
        [ -n "$short_peak" ] && [ "$short_peak" = "$long_peak" ] ||
            fail "demo: the peak memory line grows: $short_peak bytes, then $long_peak"
    fi
}

check_leaks() { # passes
    local passes=$1
    run asan "$passes"
    local code=$?
    local output=$work/asan.txt
    # A leak report ends the program with exit code 1, as a failed run
    # ends: read the report, not only the code.
    if grep -q "LeakSanitizer" "$output"; then
        fail "$subject leaks after $passes passes: $(grep -A 30 "LeakSanitizer" "$output")"
    elif grep -qE "ERROR: AddressSanitizer|runtime error:" "$output"; then
        fail "$subject: sanitizer report after $passes passes:" \
            "$(grep -m1 -A 30 -E "ERROR: AddressSanitizer|runtime error:" "$output")"
    elif [ "$code" -ne 0 ]; then
        fail "$subject, $passes passes: exit code $code: $(tail -n 5 "$output")"
    else
        echo "$subject: $passes passes under the address sanitizer ($wall s): no leak"
    fi
}

require /usr/bin/time realpath
if [ "$mode" = flat ]; then
    require convert od awk
    check_script
    [ "$failures" -eq 0 ] && check_flat "$5" "$6"
else
    export ASAN_OPTIONS="detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
    check_leaks "$5"
fi

if [ "$failures" -ne 0 ]; then
    echo "soak ($mode, $subject): $failures failure(s)"
    exit 1
fi
echo "soak ($mode, $subject): all checks passed"
