#!/usr/bin/env bash
# End-to-end test of where the gallery finds its data files and of what it
# says without a display: started headless from a folder that holds no
# data files, it loads them from its own folder (the build links them
# there) and writes its frame; a copy of the program alone in a folder of
# its own names the folders it looked in and fails; without a display the
# window's failure is followed by how to run without one.
set -u

gallery=${1:?usage: run_gallery_elsewhere.sh path/to/velmora_gallery}
gallery=$(cd "$(dirname "$gallery")" && pwd)/$(basename "$gallery")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
mkdir "$work/elsewhere" "$work/alone"
cd "$work/elsewhere"

timeout 60 "$gallery" --headless --frames 2 --capture 1 --out "$work/frames" >"$work/found.txt" 2>&1
code=$?
[ "$code" -eq 0 ] || fail "from another folder: exit code $code, expected 0: $(cat "$work/found.txt")"
[ -s "$work/frames/frame-1.png" ] || fail "from another folder no frame: $(cat "$work/found.txt")"

cp "$gallery" "$work/alone/"
timeout 60 "$work/alone/$(basename "$gallery")" --headless --out "$work/frames" >"$work/missing.txt" 2>&1
code=$?
if [ "$code" -eq 0 ]; then
    echo "the installed data folder holds the data files: the copy found them there"
else
    [ "$code" -eq 1 ] || fail "alone: exit code $code, expected 1: $(cat "$work/missing.txt")"
    grep -qF "fonts.pak cannot be loaded. Looked for it in $work/elsewhere (the working folder), $work/alone (the program's folder) and " \
        "$work/missing.txt" || fail "alone: no line naming the folders: $(cat "$work/missing.txt")"
fi

DISPLAY= WAYLAND_DISPLAY= env -u SDL_VIDEODRIVER timeout 20 "$gallery" >"$work/nodisplay.txt" 2>&1
code=$?
[ "$code" -eq 1 ] || fail "without a display: exit code $code, expected 1: $(cat "$work/nodisplay.txt")"
grep -q "cannot be opened" "$work/nodisplay.txt" &&
    grep -q "^To run without a display: start the gallery under xvfb-run -a, or with --headless" \
        "$work/nodisplay.txt" ||
    fail "without a display no line saying how to run without one: $(cat "$work/nodisplay.txt")"
! grep -q LeakSanitizer "$work"/*.txt || fail "the gallery leaks: $(cat "$work"/*.txt)"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "gallery from another folder: data files found beside the program, or the folders named"
