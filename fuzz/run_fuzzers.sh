#!/usr/bin/env bash
# Runs every libFuzzer program of the fuzz tree for a while, each from the
# seeds its smoke program writes, and prints what each reached: the edges
# (cov) and features (ft) of the instrumented code, the corpus size and the
# number of inputs run. The corpus of each target is kept in the fuzz tree
# between runs; inputs that crash go to its artifacts folder. Exit 1 when
# any target found a crash, a leak, a timeout or a broken rule. FUZZ_JOBS
# (default 1) targets run side by side.
set -u

plain=${1:?usage: run_fuzzers.sh PLAIN_BUILD FUZZ_BUILD SECONDS}
fuzz=${2:?usage: run_fuzzers.sh PLAIN_BUILD FUZZ_BUILD SECONDS}
seconds=${3:?usage: run_fuzzers.sh PLAIN_BUILD FUZZ_BUILD SECONDS}

# fuzzer program : smoke program that writes its seeds
targets="
velmora_load_fuzzer:velmora_fuzz_smoke
velmora_image_fuzzer:velmora_image_fuzz_smoke
velmora_font_fuzzer:velmora_font_fuzz_smoke
velmora_gui_fuzzer:velmora_gui_fuzz_smoke
velmora_desktop_fuzzer:velmora_desktop_fuzz_smoke
velmora_inspect_fuzzer:velmora_inspect_fuzz_smoke
velmora_inspect_agreement_fuzzer:velmora_inspect_agreement_fuzz_smoke
velmora_pack_fuzzer:velmora_pack_fuzz_smoke
velmora_file_fuzzer:velmora_file_fuzz_smoke
velmora_reload_fuzzer:velmora_reload_fuzz_smoke
velmora_clone_fuzzer:velmora_clone_fuzz_smoke
velmora_draw_fuzzer:velmora_draw_fuzz_smoke
"

program_in() {  # tree name
    find "$1/fuzz" -type f -name "$2" -perm -u+x | head -n1
}

jobs=${FUZZ_JOBS:-1}
results="$fuzz/results"
rm -rf "$results"
mkdir -p "$results"

# Runs one target and writes its summary line to results/<name>; the line
# ends in "ok" or says what was found.
run_target() {  # fuzzer smoke name
    local fuzzer=$1 smoke=$2 name=$3
    local program writer corpus seeds artifacts log code last
    local edges features units runs verdict
    program=$(program_in "$fuzz" "$fuzzer")
    writer=$(program_in "$plain" "$smoke")
    if [ -z "$program" ] || [ -z "$writer" ]; then
        echo "missing $fuzzer or $smoke" >"$results/$name"
        return
    fi
    corpus="$fuzz/corpus/$name"
    seeds="$fuzz/seeds/$name"
    artifacts="$fuzz/artifacts/$name"
    rm -rf "$seeds"
    mkdir -p "$corpus" "$seeds" "$artifacts"
    if ! "$writer" --write-seeds "$seeds" >/dev/null; then
        echo "$fuzzer: its seeds could not be written" >"$results/$name"
        return
    fi
    log="$fuzz/fuzz-$name.log"
    echo "== $fuzzer for $seconds s (log: $log)"
    # New inputs go to the first folder; both are read at the start.
    "$program" "$corpus" "$seeds" -max_total_time="$seconds" -timeout=30 \
        -rss_limit_mb=4096 -artifact_prefix="$artifacts/" -print_final_stats=1 >"$log" 2>&1
    code=$?
    last=$(grep -E '^#[0-9]+' "$log" | tail -n1)
    edges=$(echo "$last" | sed -n 's/.* cov: \([0-9]*\).*/\1/p')
    features=$(echo "$last" | sed -n 's/.* ft: \([0-9]*\).*/\1/p')
    units=$(echo "$last" | sed -n 's/.* corp: \([0-9]*\).*/\1/p')
    runs=$(echo "$last" | sed -n 's/^#\([0-9]*\).*/\1/p')
    verdict=ok
    if [ "$code" -ne 0 ]; then
        verdict="FOUND A FAULT (exit $code, see $log and $artifacts)"
    fi
    printf '%-24s edges %6s  features %7s  corpus %6s  runs %10s  %s\n' \
        "$fuzzer" "${edges:-?}" "${features:-?}" "${units:-?}" "${runs:-?}" "$verdict" \
        | tee "$results/$name"
}

# FUZZ_JOBS targets run at once; each libFuzzer process uses one core.
names=()
for pair in $targets; do
    fuzzer=${pair%%:*}
    smoke=${pair##*:}
    name=${fuzzer#velmora_}
    name=${name%_fuzzer}
    names+=("$name")
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
        wait -n
    done
    run_target "$fuzzer" "$smoke" "$name" &
done
wait

summary=()
failed=0
for name in "${names[@]}"; do
    line=$(cat "$results/$name" 2>/dev/null || echo "$name: no result")
    case "$line" in *" ok") ;; *) failed=1 ;; esac
    summary+=("$line")
done

echo
echo "Fuzzing summary ($seconds s each):"
printf '%s\n' "${summary[@]}"
exit "$failed"
