#!/usr/bin/env bash
# How the main figures grow with the data: runs them on 10,000, 100,000 and 1,000,000 generated
# items and prints one table with the growth factor per tenfold (1.0 flat, 10.0 linear).
#   bench/scale.sh [count ...]
set -euo pipefail
cd "$(dirname "$0")/.."
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(10000 100000 1000000)
for tool in /usr/bin/time zip unzip sqlite3; do
    command -v $tool >/dev/null || { echo "bench/scale.sh needs $tool (apt-get install time zip unzip sqlite3)" >&2; exit 1; }
done

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBELONGO_TESTS=OFF >/dev/null
cmake --build build/bench --target bench_table bench_startup bench_editing bench_backup bench_views >/dev/null
bin=build/bench/bench
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# figure -> "value unit" per count, gathered as lines "count figure value unit".
results="$work/results"
: >"$results"
peak() { # runs a command, keeps its figures, and adds its peak memory as <name>_peak in MB
    local name=$1 count=$2
    shift 2
    /usr/bin/time -f "%M" -o "$work/rss" "$@" >"$work/out" 2>/dev/null
    awk -v c="$count" 'NF >= 3 { print c, $1, $2, $3 }' "$work/out" >>"$results"
    echo "$count ${name}_peak $(awk '{ printf "%.1f", $1 / 1024 }' "$work/rss") MB" >>"$results"
}

for count in "${counts[@]}"; do
    data="$work/items-$count"
    mkdir -p "$data"
    echo "generating $count items" >&2
    "$bin/bench_table" generate "$data" "$count" >/dev/null
    echo "measuring $count items" >&2
    peak startup "$count" "$bin/bench_startup" "$data"
    peak editing "$count" "$bin/bench_editing" "$data"
    peak views "$count" "$bin/bench_views" "$data"
    peak backup "$count" "$bin/bench_backup" "$data"
    # The restore's check of the unpacked table is SQLite's full integrity check; the sqlite3 tool
    # runs the same check on the same files, with the engine's cache and memory map, beside it.
    best=""
    for _ in 1 2 3; do
        s=$(date +%s%N)
        sqlite3 ":memory:" "ATTACH 'file:$data/items.dat?mode=ro' AS main_file;
            ATTACH 'file:$data/items.blb?mode=ro' AS blb; PRAGMA mmap_size = 268435456;
            PRAGMA main_file.cache_size = -16384; PRAGMA main_file.integrity_check(1);
            PRAGMA blb.integrity_check(1);" >/dev/null
        e=$(date +%s%N)
        t=$(( (e - s) / 1000000 ))
        if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
    done
    echo "$count restore_verify_sqlite3 $best ms" >>"$results"
    peak table "$count" "$bin/bench_table" measure "$data"
    rm -rf "$data"
done

# Backup and restore at a million items move a gigabyte through the disk: their processor time
# beside the clock shows the work apart from the disk's.
figures="startup_first_paint startup_peak open_first_record next_step_middle editing_next_record
quick_filter_first_item lookup_open lookup_scroll_200_screens export_csv walk_primary_total
mark_all bulk_update_all backup_write backup_write_cpu restore restore_cpu restore_verify_table restore_verify_sqlite3
memory_open_table views_peak table_peak"
{
    printf "%-28s" figure
    for c in "${counts[@]}"; do printf "%14s" "$c"; done
    printf "   %s\n" "growth per tenfold"
    for f in $figures; do
        printf "%-28s" "$f"
        prev=""
        growth=""
        for c in "${counts[@]}"; do
            v=$(awk -v c="$c" -v f="$f" '$1 == c && $2 == f { print $3; exit }' "$results")
            u=$(awk -v f="$f" '$2 == f { print $4; exit }' "$results")
            printf "%14s" "${v:-n/a}"
            if [ -n "$prev" ] && [ -n "$v" ]; then
                growth="$growth $(awk -v a="$v" -v b="$prev" 'BEGIN { if (b > 0) printf "%.1f", a / b; else print "n/a" }')"
            fi
            prev=$v
        done
        printf "   %s (%s)\n" "${growth# }" "${u:-}"
    done
}
