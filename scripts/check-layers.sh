#!/usr/bin/env bash
# Layers point down only. Each folder of the program may include its own
# headers and those of the folders before it in `layers`. The list is the
# order of the layers (platform < core < html, net < rules, crawl, project
# < app), with the folders that share a level put in the order of the
# includes between them: net reads html's form encoding, rules read crawl's
# pages, and project reads rules' engine profiles.
#
# A front end (cli/, gui/) includes app/ and, of the folders below it, only
# the plain data headers of `front_end_headers`.
#
# Prints every include that breaks the rule as "file: includes X" and exits
# non-zero when there is one. tests/, fuzz/ and bench/ may include anything.
set -euo pipefail

layers=(platform core html net crawl rules project app)
front_ends=(cli gui)
front_end_headers=(
    project/project_node.h
    project/spider_lists.h
    project/window_placement.h
)

cd "$(dirname "$0")/.."

# Folder -> the folders it may include, itself among them.
declare -A allowed
below=""
for layer in "${layers[@]}"; do
    below="$below $layer "
    allowed[$layer]=$below
done
for front in "${front_ends[@]}"; do
    allowed[$front]=" $front app "
done

is_front_end() {
    local f
    for f in "${front_ends[@]}"; do [ "$f" = "$1" ] && return 0; done
    return 1
}

is_front_end_header() {
    local h
    for h in "${front_end_headers[@]}"; do [ "$h" = "$1" ] && return 0; done
    return 1
}

findings=0
for folder in "${layers[@]}" "${front_ends[@]}"; do
    while IFS= read -r file; do
        # Quoted includes only: library headers are included with <>.
        while IFS= read -r included; do
            target=${included%%/*}
            [ "$target" = "$included" ] && target=""  # no folder named
            case "${allowed[$folder]}" in
                *" $target "*) continue ;;
            esac
            if is_front_end "$folder" && is_front_end_header "$included"; then continue; fi
            echo "$file: includes $included"
            findings=$((findings + 1))
        done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
    done < <(git ls-files -- "$folder/*.cpp" "$folder/*.h")
done

if [ "$findings" -gt 0 ]; then
    echo "check-layers: $findings include(s) against the layer order" >&2
    exit 1
fi
echo "check-layers: every folder includes only itself and the folders below it" >&2
