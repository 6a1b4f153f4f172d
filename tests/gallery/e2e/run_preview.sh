#!/usr/bin/env bash
# End-to-end test of the gallery's live preview on the SDL2 backend under
# Xvfb: writes the button template's text form with velmora_inspect --json,
# previews the JSON in a real window, then edits the caption in the JSON on
# disk and checks from screenshots that the normal cell of the page changed
# once the preview said it loaded the file again; then writes JSON that
# does not pack and checks that the picture stayed and the error line
# appeared; ends the gallery by releasing Escape (exit code 0). With
# VELMORA_E2E_PREVIEW_DIR set, the three screenshots are left there. Exit
# 77 (skipped) when the X tools are missing.
set -u

usage="usage: run_preview.sh path/to/velmora_gallery path/to/velmora_inspect data-directory"
gallery=${1:?$usage}
inspect=${2:?$usage}
data=${3:?$usage}
source "$(dirname "$0")/../../support/x11_session.sh"
require_x_tools compare sed

start_xvfb 1280 1024

json="$work/button.json"
if ! "$inspect" --json "$data/widgets/button.wgt" --out "$json"; then
    fail "velmora_inspect --json of the button template failed"
    exit 1
fi

(cd "$data" && exec "$gallery" --preview "$json") >"$work/preview.txt" 2>&1 &
program_pid=$!

title='Velmora widget gallery'
if ! wait_for_window "$title"; then
    fail "no window titled '$title': $(cat "$work/preview.txt")"
    exit 1
fi
info=$(xwininfo -id "$window")
left=$(echo "$info" | awk '/Absolute upper-left X:/ {print $4}')
top=$(echo "$info" | awk '/Absolute upper-left Y:/ {print $4}')

# Waits up to ten seconds for the preview to print a line holding TEXT.
wait_for_line() {  # text
    for _ in $(seq 100); do
        grep -qF "$1" "$work/preview.txt" && return 0
        kill -0 "$program_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
# The client rectangle x, y, w, h of a new screenshot as a PNG.
shot_of() {  # x y w h file
    take_screenshot
    convert "$work/shot.xwd" -crop "${3}x${4}+$(($1 + left))+$(($2 + top))" +repage "$5"
}
changed() {  # a.png b.png -> the number of pixels that differ
    local count
    count=$(compare -metric AE "$1" "$2" null: 2>&1)
    echo "${count%% *}"
}
keep() {  # file name
    [ -n "${VELMORA_E2E_PREVIEW_DIR:-}" ] && mkdir -p "$VELMORA_E2E_PREVIEW_DIR" &&
        convert "$work/shot.xwd" "$VELMORA_E2E_PREVIEW_DIR/$2"
    return 0
}

# The normal cell of the button (75 x 23 and a border of 6) stands at
# (16, 74); the status line runs along the top.
wait_for_line "[preview] load 1 of" || fail "the preview did not load: $(cat "$work/preview.txt")"
sleep 0.5
shot_of 16 74 87 35 "$work/before.png"
convert "$work/shot.xwd" -crop "900x40+$((16 + left))+$((8 + top))" +repage "$work/status-before.png"
keep "$work/shot.xwd" preview-before.png

# The caption edited on disk, the file replaced whole as an editor saves it.
sed '/"caption": {/,/}/ s/"text": "Button"/"text": "Edited"/' "$json" >"$work/edited.json"
grep -q '"text": "Edited"' "$work/edited.json" || fail "the caption was not edited"
edited_at=$(date +%s%N)
mv "$work/edited.json" "$json"
wait_for_line "[preview] load 2 of" || fail "the edit was not loaded: $(cat "$work/preview.txt")"
# For the log only (the wait above polls every 0.1 s): how soon the preview took it.
echo "the edit was loaded within $(( ($(date +%s%N) - edited_at) / 1000000 )) ms"
sleep 0.5
shot_of 16 74 87 35 "$work/after.png"
keep "$work/shot.xwd" preview-edited.png
count=$(changed "$work/before.png" "$work/after.png")
[ "${count:-0}" -ge 20 ] 2>/dev/null || fail "the edit changed only '$count' pixels of the cell"

# JSON that does not pack: the picture stays, the error shows.
printf '{"object": {"class": "C_Widget", "marker": "x"}}\n' >"$work/broken.json"
mv "$work/broken.json" "$json"
wait_for_line "[preview] error: " || fail "the broken edit was not reported: $(cat "$work/preview.txt")"
sleep 0.5
shot_of 16 74 87 35 "$work/broken.png"
convert "$work/shot.xwd" -crop "900x40+$((16 + left))+$((8 + top))" +repage "$work/status-broken.png"
keep "$work/shot.xwd" preview-broken.png
count=$(changed "$work/after.png" "$work/broken.png")
[ "${count:-1}" = 0 ] || fail "the last good picture changed by '$count' pixels after the error"
count=$(changed "$work/status-before.png" "$work/status-broken.png")
[ "${count:-0}" -ge 100 ] 2>/dev/null || fail "the status line changed by only '$count' pixels"

end_with_escape gallery 0 "$work/preview.txt"

finish "preview end-to-end: all checks passed"
