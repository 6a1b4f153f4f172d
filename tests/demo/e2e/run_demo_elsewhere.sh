#!/usr/bin/env bash
# End-to-end test of where the demo finds its data files, on the in-memory
# backend: started from a folder that holds none, it loads every one from
# its own folder, where the build writes them, and a signal then ends it;
# a copy of the program alone in a folder of its own says, after the
# failure line of each file, which folders it looked in, and ends at the
# first missing widget template.
set -u

demo=${1:?usage: run_demo_elsewhere.sh path/to/velmora_demo}
demo=$(cd "$(dirname "$demo")" && pwd)/$(basename "$demo")
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
mkdir "$work/elsewhere" "$work/alone"
cd "$work/elsewhere"

VELMORA_PLATFORM=memory "$demo" >"$work/found.txt" 2>&1 &
pid=$!
for _ in $(seq 400); do
    grep -q 'scrollspace.wgt >' "$work/found.txt" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
done
kill -TERM "$pid" 2>/dev/null
wait "$pid"
code=$?
pid=
[ "$code" -eq 1 ] || fail "from another folder: exit code $code, expected 1: $(cat "$work/found.txt")"
done=$(grep -o '\.\.\.done!' "$work/found.txt" | wc -l)
[ "$done" -eq 11 ] || fail "from another folder $done of 11 files loaded: $(cat "$work/found.txt")"
! grep -q 'cannot be opened' "$work/found.txt" ||
    fail "from another folder a file was not found: $(cat "$work/found.txt")"
grep -q '^Max use of memory: ' "$work/found.txt" ||
    fail "from another folder the demo did not end normally: $(cat "$work/found.txt")"

cp "$demo" "$work/alone/"
VELMORA_PLATFORM=memory timeout 60 "$work/alone/$(basename "$demo")" >"$work/missing.txt" 2>&1
code=$?
[ "$code" -eq 1 ] || fail "alone: exit code $code, expected 1: $(cat "$work/missing.txt")"
if grep -q '>>>loading < fonts.pak >\.\.\.done!' "$work/missing.txt"; then
    echo "the installed data folder holds the data files: the copy found them there"
else
    looked="Looked for it in $work/elsewhere (the working folder), $work/alone (the program's folder) and "
    for name in fonts.pak guigfx.pak widgets/form.wgt; do
        grep -A1 "^The file < $name > cannot be opened" "$work/missing.txt" | tail -n1 |
            grep -qF "$looked" ||
            fail "alone: no line naming the folders after the failure of $name: $(cat "$work/missing.txt")"
    done
    grep -q 'widgets/frame.wgt' "$work/missing.txt" &&
        fail "alone: start-up went on after the first missing template: $(cat "$work/missing.txt")"
fi
! grep -q LeakSanitizer "$work/found.txt" "$work/missing.txt" || fail "the demo leaks"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "demo from another folder: data files found beside the program, or the folders named"
