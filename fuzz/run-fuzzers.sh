#!/usr/bin/env bash
# Runs every fuzz target of a `fuzz` preset build for a given time, in parallel (at most one
# target per core, or -j N), and prints per target the executions, the covered edges at the start
# (after the seeds) and at the end, and the findings.
#
#   fuzz/run-fuzzers.sh [-t SECONDS] [-j JOBS] [-b BUILD_DIR] [-o OUT_DIR] [TARGET ...]
#
# Each target starts from its seed directories (the table build/fuzz/fuzz/targets.txt, written by
# CMake) and its dictionary; what it adds to the corpus goes to OUT_DIR/<target>/corpus, each
# finding (crash, timeout, leak, out of memory) to OUT_DIR/<target>/findings/, its log to
# OUT_DIR/<target>/log. Reproduce a finding with `<binary> <finding file>`; add it to the target's
# seeds once it is fixed. The status is 1 when any target has a finding or did not run to its end.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
seconds=60
jobs=$(nproc)
build="$here/build/fuzz"
out=""
while getopts "t:j:b:o:h" opt; do
    case $opt in
    t) seconds=$OPTARG ;;
    j) jobs=$OPTARG ;;
    b) build=$OPTARG ;;
    o) out=$OPTARG ;;
    *) sed -n '2,13p' "$0"; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
out=${out:-$build/fuzz-runs}
table="$build/fuzz/targets.txt"
[[ -f $table ]] || { echo "no $table: configure and build the fuzz preset first" >&2; exit 1; }

selected=("$@")
lines=()
while IFS='|' read -r name binary dict seeds; do
    if ((${#selected[@]})) && [[ ! " ${selected[*]} " =~ " $name " ]]; then continue; fi
    lines+=("$name|$binary|$dict|$seeds")
done <"$table"
((${#lines[@]})) || { echo "no such target: ${selected[*]}" >&2; exit 1; }

run_one() {
    IFS='|' read -r name binary dict seeds <<<"$1"
    local dir="$out/$name"
    rm -rf "$dir/findings" "$dir/log"
    mkdir -p "$dir/corpus" "$dir/findings"
    local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
                -artifact_prefix="$dir/findings/")
    [[ -n $dict ]] && args+=(-dict="$dict")
    local seed_dirs=()
    IFS=: read -r -a seed_dirs <<<"$seeds"
    # The first directory receives the new inputs; the seed directories are only read.
    ZE_IMPORT_PATH="$build/imports" "$binary" "${args[@]}" "$dir/corpus" "${seed_dirs[@]}" >"$dir/log" 2>&1 || true
}
export -f run_one
export out seconds build

printf '%s\0' "${lines[@]}" | xargs -0 -P "$jobs" -I{} bash -c 'run_one "$1"' _ {}

printf '%-24s %12s %10s %10s %9s\n' target executions "cov(seeds)" "cov(end)" findings
failed=0
for line in "${lines[@]}"; do
    name=${line%%|*}
    log="$out/$name/log"
    start=$(grep -m1 -E '^#[0-9]+[[:space:]]+INITED' "$log" | sed -E 's/.* cov: ([0-9]+).*/\1/' || true)
    end=$(grep -E '^#[0-9]+[[:space:]].* cov: ' "$log" | tail -1 | sed -E 's/.* cov: ([0-9]+).*/\1/' || true)
    execs=$(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}' || true)
    findings=$(find "$out/$name/findings" -type f | wc -l)
    printf '%-24s %12s %10s %10s %9s\n' "$name" "${execs:-?}" "${start:-?}" "${end:-?}" "$findings"
    # No final statistics: the target stopped early (it failed to start, or died on a finding).
    if ((findings > 0)) || [[ -z $execs ]]; then
        echo "  $name: see $log" >&2
        failed=1
    fi
done
exit $failed
