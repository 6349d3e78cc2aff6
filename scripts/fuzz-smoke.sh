#!/usr/bin/env bash
# Runs every libFuzzer target of build-fuzz for a few seconds from its seed
# corpus. A crash fails the run and leaves its input in fuzz/<name>/crashes/.
# Inputs that reach code the seeds do not are merged back into
# fuzz/<name>/seeds/, so that each run starts where the last ones got to
# (commit them with the change that made them).
set -euo pipefail
seconds=${1:-20}
root=$(cd "$(dirname "$0")/.." && pwd)
max_len=65536
status=0
for target in "$root"/build-fuzz/bin/fuzz_*; do
    name=$(basename "$target")
    name=${name#fuzz_}
    seeds=$root/fuzz/$name/seeds
    crashes=$root/fuzz/$name/crashes/
    mkdir -p "$seeds" "$crashes"
    work=$(mktemp -d)
    cp -r "$seeds/." "$work/"
    echo "fuzz: $name for ${seconds}s" >&2
    if ! (cd "$work" && "$target" -max_total_time="$seconds" -max_len="$max_len" \
            -artifact_prefix="$crashes" "$work" >"$work/log" 2>&1); then
        tail -40 "$work/log" >&2
        status=1
    fi
    rm -f "$work/log"
    before=$(find "$seeds" -type f | wc -l)
    if ! (cd "$work" && "$target" -merge=1 -max_len="$max_len" -artifact_prefix="$crashes" \
            "$seeds" "$work" >"$work.merge" 2>&1); then
        tail -20 "$work.merge" >&2
        status=1
    fi
    after=$(find "$seeds" -type f | wc -l)
    if [ "$after" -gt "$before" ]; then
        echo "fuzz: $name: $((after - before)) new seeds" >&2
    fi
    rm -rf "$work" "$work.merge"
done
exit $status
