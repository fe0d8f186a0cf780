#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them on 100,000 generated items, setting each
# figure beside the same work done by the sqlite3 command-line tool in the same run.
#   bench/run.sh [count]
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-100000}
for tool in sqlite3 zip unzip; do
    command -v $tool >/dev/null || { echo "bench/run.sh needs $tool (apt-get install $tool)" >&2; exit 1; }
done

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBELONGO_TESTS=OFF >/dev/null
cmake --build build/bench --target bench_table bench_startup bench_editing bench_backup bench_views bench_richtext bench_chart bench_report bench_pie >/dev/null
bin=build/bench/bench

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$bin/bench_table" generate "$data" "$count"

ms() { # milliseconds a command takes, best of three
    local best=""
    for _ in 1 2 3; do
        local s e t
        s=$(date +%s%N)
        "$@" >/dev/null
        e=$(date +%s%N)
        t=$(( (e - s) / 1000000 ))
        if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
    done
    echo "$best"
}

# The 29 non-blob fields, as a listing prints them.
cols=$(sqlite3 "$data/items.dat" "SELECT group_concat('\"' || name || '\"', ',') FROM pragma_table_info('records') WHERE name <> 'rid' AND name NOT LIKE '\_ci\_%' ESCAPE '\'")
ref_primary=$(ms sqlite3 "$data/items.dat" "SELECT $cols FROM records ORDER BY _ci_ItemName, _ci_Model")
ref_cost=$(ms sqlite3 "$data/items.dat" "SELECT $cols FROM records ORDER BY OriginalCost DESC, rid")
ref_csv=$(ms sqlite3 -csv -header "$data/items.dat" "SELECT $cols FROM records ORDER BY _ci_ItemName, _ci_Model")

# Start-up first, on the table as generated.
startup=$(QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$bin/bench_startup" "$data")
echo "$startup"
editing=$(QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$bin/bench_editing" "$data" 2>/dev/null)
echo "$editing"
views=$(QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$bin/bench_views" "$data" 2>/dev/null)
echo "$views"
charts=$(QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$bin/bench_chart" 2>/dev/null)
echo "$charts"
# The pie chart's sums per location (a list of 50) beside sqlite3 grouping the same table.
pie=$(QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$bin/bench_pie" "$data" 2>/dev/null)
echo "$pie"
ref_pie=$(ms sqlite3 "$data/items.dat" "SELECT Location, SUM(OriginalCost) FROM records GROUP BY Location")
out=$("$bin/bench_table" measure "$data")
echo "$out"
get() { echo "$out" | awk -v k="$1" '$1 == k { print $2 }'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
echo
echo "reference sqlite3_walk_primary $ref_primary ms"
echo "reference sqlite3_walk_cost $ref_cost ms"
echo "ratio walk_primary $(ratio "$(get walk_primary_total)" "$ref_primary") x sqlite3 (target <= 2)"
echo "ratio walk_cost $(ratio "$(get walk_cost_total)" "$ref_cost") x sqlite3 (target <= 2)"
echo "reference sqlite3_csv $ref_csv ms"
echo "ratio export_csv $(ratio "$(get export_csv)" "$ref_csv") x sqlite3 -csv (target <= 1.5)"
echo "target open_first_record $(get open_first_record) ms (target < 300, blobs read: $(get blobs_read_by_open))"
echo "target bulk_update_all $(get bulk_update_all) ms (target < 2000)"
echo "target startup_first_paint $(echo "$startup" | awk '$1 == "startup_first_paint" { print $2 }') ms (target < 1000)"
for k in editing_type_character editing_next_record; do
    echo "target $k $(echo "$editing" | awk -v k=$k '$1 == k { print $2 }') ms (target < 5)"
done
echo "target pie_redraw_1000 $(echo "$charts" | awk '$1 == "pie_redraw_1000" { print $2 }') ms (target < 16)"
pget() { echo "$pie" | awk -v k="$1" '$1 == k { print $2 }'; }
echo "reference sqlite3_group_sum $ref_pie ms"
echo "ratio pie_sums_one_pass $(ratio "$(pget pie_sums_one_pass)" "$ref_pie") x sqlite3 GROUP BY (goal <= 1.5)"
echo "ratio pie_sums_walk_per_group $(ratio "$(pget pie_sums_walk_per_group)" "$(pget pie_sums_one_pass)") x one pass (target >= 20)"
echo "target memory_open_table $(get memory_open_table) MB (target < 100)"

# The RTF reader: 20,000 bulleted paragraphs beside as many plain ones.
richtext=$(QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$bin/bench_richtext" 2>/dev/null)
echo "$richtext"
rget() { echo "$richtext" | awk -v k="$1" '$1 == k { print $2 }'; }
echo "ratio rtf_read_bullets $(ratio "$(rget rtf_read_bullets)" "$(rget rtf_read_plain)") x plain paragraphs (target <= 2)"
echo "ratio rtf_show_bullets $(ratio "$(rget rtf_show_bullets)" "$(rget rtf_show_plain)") x plain paragraphs (target <= 2)"
# The report engine: the Simple Listing to PDF beside a bare QPdfWriter loop drawing the same
# strings on as many pages (both measured in bench_report); its preview in a process of its own.
report_pdf=$(QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$bin/bench_report" "$data" pdf 2>/dev/null)
echo "$report_pdf"
report_preview=$(QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$bin/bench_report" "$data" preview 2>/dev/null)
echo "$report_preview"
rget() { printf '%s\n%s\n' "$report_pdf" "$report_preview" | awk -v k="$1" '$1 == k { print $2 }'; }
echo "ratio report_listing_pdf $(ratio "$(rget report_listing_pdf)" "$(rget reference_bare_pdf_loop)") x bare QPdfWriter loop (target <= 1.5)"
echo "target report_preview_first_page $(rget report_preview_first_page) ms (target < 1000)"
echo "target report_preview_peak $(rget report_preview_peak) MB (target < 300)"

# Backup and restore beside zip -6 and unzip -o on the same files (bench_backup adds the list files).
backup=$("$bin/bench_backup" "$data")
echo "$backup"
scratch="$data/backup-reference"
mkdir -p "$scratch/live"
ref_zip=$(ms sh -c 'cd "$1" && rm -f "$2/ref.zip" && zip -6 -q "$2/ref.zip" items.dat items.blb items.idx *.[tT][xX][tT]' _ "$data" "$scratch")
ref_unzip=$(ms unzip -o -q "$scratch/ref.zip" -d "$scratch/live")
rm -rf "$scratch"
bget() { echo "$backup" | awk -v k="$1" '$1 == k { print $2 }'; }
echo "reference zip_6 $ref_zip ms"
echo "reference unzip_o $ref_unzip ms"
echo "ratio backup_write $(ratio "$(bget backup_write)" "$ref_zip") x zip -6 (target <= 1.2)"
echo "ratio restore $(ratio "$(bget restore)" "$ref_unzip") x unzip -o (target <= 1.5)"
