#!/usr/bin/env bash
# End-to-end test of how the demo ends on a signal: on the in-memory
# backend (nothing ever closes its window) with its standard output a pipe,
# the console lines must arrive while it runs, and an interrupt or a
# termination signal must end it as closing the window does: exit code 1
# and the peak memory line, once.
set -u
set -m # background jobs keep the default action for interrupts

demo=${1:?usage: run_demo_signal.sh path/to/velmora_demo}
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Waits until the file holds a line matching the pattern, or the demo ends.
wait_for() {  # file pattern
    for _ in $(seq 200); do
        grep -q "$2" "$1" && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.05
    done
    return 1
}

for signal in INT TERM; do
    out="$work/demo_$signal.txt"
    mkfifo "$work/pipe"
    cat "$work/pipe" >"$out" &
    reader=$!
    # From its own folder, where the build puts the fonts it loads.
    (cd "$(dirname "$demo")" && VELMORA_PLATFORM=memory exec "$demo") >"$work/pipe" 2>&1 &
    pid=$!
    if ! wait_for "$out" '>>>loading < fonts.pak >'; then
        fail "$signal: the loading line did not arrive while the demo ran: $(cat "$out")"
    fi
    kill -s "$signal" "$pid"
    code=
    for _ in $(seq 200); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    if kill -0 "$pid" 2>/dev/null; then
        fail "$signal: the demo did not end"
        kill -KILL "$pid"
    fi
    wait "$pid"
    code=$?
    pid=
    wait "$reader"
    rm -f "$work/pipe"
    [ "$code" -eq 1 ] || fail "$signal: exit code $code, expected 1: $(cat "$out")"
    count=$(grep -c '^Max use of memory: [0-9]* bytes$' "$out")
    [ "$count" = 1 ] || fail "$signal: the peak memory line appears $count times: $(cat "$out")"
    grep -q '^High Velmora demo$' "$out" || fail "$signal: no banner: $(cat "$out")"
    grep -q '>>>loading < fonts.pak >...done!' "$out" || fail "$signal: fonts not loaded: $(cat "$out")"
    # The sanitizer build's leak check ends with the same code: read its report.
    ! grep -q LeakSanitizer "$out" || fail "$signal: the demo leaks: $(cat "$out")"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "demo on a signal: lines as printed, peak line and exit code 1"
