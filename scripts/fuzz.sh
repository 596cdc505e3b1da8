#!/bin/bash
# Runs every libFuzzer program of a fuzz build (the list CMake writes to
# fuzz_targets.txt, each with its options and seed folders) for a bounded
# time from its seed corpus, two at a time,
# and prints one line per target. New inputs go to a scratch folder in the
# build, so the committed seeds stay as they are; a crash leaves its input
# there, beside the target's log.
#   scripts/fuzz.sh BUILD_DIR [SECONDS_PER_TARGET] [PARALLEL_RUNS]
set -u
build=${1:?usage: fuzz.sh BUILD_DIR [SECONDS] [PARALLEL]}
seconds=${2:-60}
parallel=${3:-2}
scratch=$build/fuzz-runs
mkdir -p "$scratch"

run_one() {
    local program=$1
    shift
    local name
    name=$(basename "$program")
    mkdir -p "$scratch/$name"
    local log=$scratch/$name.log
    if "$program" "$scratch/$name" "$@" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$scratch/$name-" >"$log" 2>&1; then
        local runs
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        echo "$name: ${runs:-?} runs in $seconds s, clean"
    else
        echo "$name: FAILED (see $log)"
        return 1
    fi
}

failed=0
while read -r program folders; do
    # shellcheck disable=SC2086 # the seed folders are separate words
    run_one "$program" $folders &
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do
        wait -n || failed=1
    done
done <"$build/fuzz_targets.txt"
while [ "$(jobs -rp | wc -l)" -gt 0 ]; do
    wait -n || failed=1
done
exit $failed
