#!/usr/bin/env bash
# Runs every test program of a build once whole, in one process, with its
# tests in random order. ctest runs each test in a process of its own, so
# only a run like this shows a test that leaves something behind (a peer, a
# setting, a file) which a later test of the same program inherits.
#
#   scripts/run-shuffled.sh [BUILD_DIR] [SEED]
#
# A failure names the seed, which repeats the order.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
seed=${2:-$(( (RANDOM << 15 | RANDOM) % 99999 + 1 ))}
# Longer than the longest program takes on a loaded machine of 2 cores.
limit=${RUN_SHUFFLED_TIMEOUT:-900}

programs=("$build"/bin/*_test)
if [ ! -x "${programs[0]}" ]; then
    echo "run-shuffled: no test programs in $build/bin" >&2
    exit 1
fi

failed=()
for program in "${programs[@]}"; do
    name=$(basename "$program")
    # Each program starts in an empty directory of its own, as under ctest.
    work=$(mktemp -d)
    start=$SECONDS
    (cd "$work" && timeout "$limit" "$program" --gtest_shuffle --gtest_random_seed="$seed" \
        --gtest_brief=1) >"$work.log" 2>&1
    status=$?
    if [ $status -eq 0 ]; then
        echo "run-shuffled: $name passed ($((SECONDS - start)) s)" >&2
    else
        [ $status -eq 124 ] && echo "run-shuffled: $name timed out after $limit s" >&2
        tail -60 "$work.log" >&2
        echo "run-shuffled: $name FAILED; again: $program --gtest_shuffle --gtest_random_seed=$seed" >&2
        failed+=("$name")
    fi
    rm -rf "$work" "$work.log"
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "run-shuffled: failed with seed $seed: ${failed[*]}" >&2
    exit 1
fi
echo "run-shuffled: every test program passed with seed $seed" >&2
