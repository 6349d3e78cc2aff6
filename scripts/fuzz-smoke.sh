#!/usr/bin/env bash
# Runs every libFuzzer target of build-fuzz for a few seconds from its seed
# corpus. A crash fails the run and leaves its input in fuzz/<name>/crashes/.
set -euo pipefail
seconds=${1:-20}
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
for target in "$root"/build-fuzz/bin/fuzz_*; do
    name=$(basename "$target")
    name=${name#fuzz_}
    work=$(mktemp -d)
    cp -r "$root/fuzz/$name/seeds/." "$work/"
    echo "fuzz: $name for ${seconds}s" >&2
    if ! (cd "$work" && "$target" -max_total_time="$seconds" -max_len=65536 \
            -artifact_prefix="$root/fuzz/$name/crashes/" "$work" >"$work/log" 2>&1); then
        tail -40 "$work/log" >&2
        status=1
    fi
    rm -rf "$work"
done
exit $status
