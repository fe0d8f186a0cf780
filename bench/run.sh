#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them on 100,000 generated items, setting each
# figure beside the same work done by the sqlite3 command-line tool in the same run.
#   bench/run.sh [count]
#   bench/run.sh imaging      only the picture transforms beside ImageMagick and vips
set -euo pipefail
cd "$(dirname "$0")/.."
only_imaging=false
if [ "${1:-}" = imaging ]; then only_imaging=true; shift; fi
count=${1:-100000}
for tool in sqlite3:sqlite3 zip:zip unzip:unzip /usr/bin/convert:imagemagick vips:libvips-tools /usr/bin/time:time; do
    command -v "${tool%%:*}" >/dev/null || { echo "bench/run.sh needs ${tool%%:*} (apt-get install ${tool#*:})" >&2; exit 1; }
done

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
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }

# The picture editor's transforms on a 6000 x 4000 photograph, each run as a command that reads a
# PPM file, transforms it and writes a PPM file, beside ImageMagick's convert and vips doing the
# same work the same way (file reading and writing included for all three).
imaging() {
    cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBELONGO_TESTS=OFF >/dev/null
    cmake --build build/bench --target bench_imaging >/dev/null
    local bin=build/bench/bench/bench_imaging
    local dir  # in memory where possible, so that no tool waits for the disk
    dir=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
    local in="$dir/photo.ppm" out="$dir/out.ppm"
    "$bin" generate "$in"
    "$bin" measure  # the transforms alone, in memory
    printf '3 3 25 0\n-1 -2 -1\n-2 37 -2\n-1 -2 -1\n' >"$dir/sharpen.mat"
    printf '3 3 47 0\n1 2 1\n2 35 2\n1 2 1\n' >"$dir/smooth.mat"
    printf '3 3 1 0\n1 1 1\n1 -8 1\n1 1 1\n' >"$dir/edge_detection.mat"
    printf '3 3 1 0\n-1 -1 0\n-1 1 1\n0 1 1\n' >"$dir/emboss.mat"
    # transform | convert options | vips operation and arguments ("-" where vips has none)
    local table="rotate90|-rotate 90|rot IN OUT d90
rotate180|-rotate 180|rot IN OUT d180
rotate270|-rotate 270|rot IN OUT d270
rotate45|-background white -filter Point -interpolate Nearest -rotate 45|rotate IN OUT 315 --interpolate nearest
flip_horizontal|-flop|flip IN OUT horizontal
flip_vertical|-flip|flip IN OUT vertical
negative|-negate|invert IN OUT
sharpen|-define convolve:scale=0.04 -morphology Convolve 3x3:-1,-2,-1,-2,37,-2,-1,-2,-1|conv IN OUT DIR/sharpen.mat --precision integer
smooth|-define convolve:scale=0.0212766 -morphology Convolve 3x3:1,2,1,2,35,2,1,2,1|conv IN OUT DIR/smooth.mat --precision integer
edge_detection|-morphology Convolve 3x3:1,1,1,1,-8,1,1,1,1|conv IN OUT DIR/edge_detection.mat --precision integer
emboss|-morphology Convolve 3x3:-1,-1,0,-1,1,1,0,1,1|conv IN OUT DIR/emboss.mat --precision integer
brightness|-modulate 103|-
contrast|-contrast|-
gamma|-gamma 2.2|gamma IN OUT --exponent 2.2
gray|-grayscale Rec601Luma|colourspace IN OUT b-w
crop|-crop 5000x3000+500+500 +repage|extract_area IN OUT 500 500 5000 3000
resize_triangle|-filter Triangle -resize 3000x2000!|resize IN OUT 0.5 --kernel linear
resize_hermite|-filter Hermite -resize 3000x2000!|-
resize_bell|-filter Quadratic -resize 3000x2000!|-
resize_bspline|-filter Cubic -resize 3000x2000!|-
resize_lanczos3|-filter Lanczos -resize 3000x2000!|resize IN OUT 0.5 --kernel lanczos3
resize_mitchell|-filter Mitchell -resize 3000x2000!|resize IN OUT 0.5 --kernel mitchell
stretch|-scale 3000x2000!|shrink IN OUT 2 2
to_256_colours_dithered|-dither FloydSteinberg -colors 256|-
to_256_colours|+dither -colors 256|-
to_16_grays_dithered|-colorspace Gray -dither FloydSteinberg -colors 16|-
to_black_and_white_dithered|-colorspace Gray -dither FloydSteinberg -colors 2|-"
    # Best of three runs of a command: "<clock ms> <processor ms>" (user and system time of all its
    # threads, which tells more than the clock when the machine is busy with other work).
    timed() {
        local best="" bestcpu="" r
        for _ in 1 2 3; do
            r=$(/usr/bin/time -f '%e %U %S' "$@" 2>&1 >/dev/null | tail -1)
            read -r wall user sys <<<"$r"
            wall=$(awk -v w="$wall" 'BEGIN { printf "%d", w * 1000 }')
            cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%d", (u + s) * 1000 }')
            if [ -z "$best" ] || [ "$wall" -lt "$best" ]; then best=$wall; fi
            if [ -z "$bestcpu" ] || [ "$cpu" -lt "$bestcpu" ]; then bestcpu=$cpu; fi
            if [ "$wall" -gt 10000 ]; then break; fi  # one run of a slow command is enough
        done
        echo "$best $bestcpu"
    }
    local name im vop ours ref_im ref_vips
    while IFS='|' read -r name im vop; do
        read -r ours ours_cpu <<<"$(timed "$bin" apply "$name" "$in" "$out")"
        # shellcheck disable=SC2086
        read -r ref_im im_cpu <<<"$(timed /usr/bin/convert "$in" $im "$out")"
        echo "imaging_file_$name $ours ms, processor $ours_cpu ms (convert $ref_im ms, processor $im_cpu ms)"
        echo "ratio imaging_$name $(ratio "$ours" "$ref_im") x convert, processor $(ratio "$ours_cpu" "$im_cpu") x (target < 1)"
        if [ "$vop" != - ]; then
            vop=${vop//IN/$in}
            vop=${vop//OUT/$out}
            vop=${vop//DIR/$dir}
            # shellcheck disable=SC2086
            read -r ref_vips vips_cpu <<<"$(timed vips $vop)"
            echo "reference vips_$name $ref_vips ms, processor $vips_cpu ms"
            echo "ratio imaging_$name $(ratio "$ours" "$ref_vips") x vips, processor $(ratio "$ours_cpu" "$vips_cpu") x (target <= 1.5)"
        fi
    done <<<"$table"
    # A 50-page TIFF as a document feeder delivers it: opened, then its pages turned.
    "$bin" pages "$dir"
    rm -rf "$dir"
}
if $only_imaging; then imaging; exit 0; fi

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBELONGO_TESTS=OFF >/dev/null
cmake --build build/bench --target bench_table bench_startup bench_editing bench_backup bench_views bench_richtext bench_chart bench_report bench_pie bench_documents bench_claims bench_claimpdf >/dev/null
bin=build/bench/bench

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$bin/bench_table" generate "$data" "$count"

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
# Mark all as SQLite itself does it: one UPDATE of every record, stamped, in one transaction, on a
# copy of the same file with the engine's journal and sync settings.
refcopy=$(mktemp -d)
cp "$data/items.dat" "$refcopy/"
ref_bulk=$(ms sqlite3 "$refcopy/items.dat" "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; BEGIN IMMEDIATE; UPDATE records SET Marked=1, DateChanged=date('now'), TimeChanged=strftime('%H:%M:%f','now'); COMMIT;")
rm -rf "$refcopy"
# The pie chart's sums per location (a list of 50) beside sqlite3 grouping the same table.
pie=$(QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$bin/bench_pie" "$data" 2>/dev/null)
echo "$pie"
ref_pie=$(ms sqlite3 "$data/items.dat" "SELECT Location, SUM(OriginalCost) FROM records GROUP BY Location")
out=$("$bin/bench_table" measure "$data")
echo "$out"
get() { echo "$out" | awk -v k="$1" '$1 == k { print $2 }'; }

echo
echo "reference sqlite3_walk_primary $ref_primary ms"
echo "reference sqlite3_walk_cost $ref_cost ms"
echo "ratio walk_primary $(ratio "$(get walk_primary_total)" "$ref_primary") x sqlite3 (target <= 1.2)"
echo "ratio walk_cost $(ratio "$(get walk_cost_total)" "$ref_cost") x sqlite3 (target <= 1.2)"
echo "reference sqlite3_csv $ref_csv ms"
echo "ratio export_csv $(ratio "$(get export_csv)" "$ref_csv") x sqlite3 -csv (target <= 1)"
echo "target open_first_record $(get open_first_record) ms (target < 300, blobs read: $(get blobs_read_by_open))"
echo "reference sqlite3_update_all $ref_bulk ms"
echo "ratio bulk_update_all $(ratio "$(get bulk_update_all)" "$ref_bulk") x sqlite3 UPDATE (target <= 2)"
echo "ratio mark_all $(ratio "$(echo "$views" | awk '$1 == "mark_all" { print $2 }')" "$ref_bulk") x sqlite3 UPDATE (target <= 2)"
vget() { echo "$views" | awk -v k="$1" '$1 == k { print $2 }'; }
echo "target documents_filter_first_item $(vget documents_filter_first_item) ms (target < 100)"
echo "ratio documents_filter_count_all $(ratio "$(vget documents_filter_count_all)" "$(vget quick_filter_count_all)") x quick filter (target <= 1.5)"
echo "target startup_first_paint $(echo "$startup" | awk '$1 == "startup_first_paint" { print $2 }') ms (target < 1000)"
echo "target editing_type_character $(echo "$editing" | awk '$1 == "editing_type_character" { print $2 }') ms (target < 5)"
echo "target editing_next_record $(echo "$editing" | awk '$1 == "editing_next_record" { print $2 }') ms (target < 1)"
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
# The Item Detail report on 10,000 items of its own, a tenth with a picture, a fifth with notes.
report_detail=$(QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$bin/bench_report" - detail 2>/dev/null)
echo "$report_detail"
rget() { printf '%s\n%s\n%s\n' "$report_pdf" "$report_preview" "$report_detail" | awk -v k="$1" '$1 == k { print $2 }'; }
echo "ratio report_listing_pdf $(ratio "$(rget report_listing_pdf)" "$(rget reference_bare_pdf_loop)") x bare QPdfWriter loop (target <= 1.5)"
echo "target report_preview_first_page $(rget report_preview_first_page) ms (target < 1000)"
echo "target report_preview_peak $(rget report_preview_peak) MB (target < 300)"
echo "figure report_detail_pdf $(rget report_detail_pdf) ms"
echo "target report_detail_peak $(rget report_detail_peak) MB (target < 300)"

# The claim pack: every item without documents (claim.pdf's summary and pages, items.csv, the
# manifest) beside the Simple Listing's PDF of the same items; 1,000 items of its own with three
# documents each, as a folder and as a zip.
claims_summary=$(QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$bin/bench_claims" "$data" summary 2>/dev/null)
echo "$claims_summary"
claims_documents=$(QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$bin/bench_claims" - documents 2>/dev/null)
echo "$claims_documents"
cget() { printf '%s\n%s\n' "$claims_summary" "$claims_documents" | awk -v k="$1" '$1 == k { print $2 }'; }
echo "target claims_pack_summary $(cget claims_pack_summary) ms (target < 30000)"
echo "target claims_pack_1000_documents $(cget claims_pack_1000_documents) ms (target < 60000)"
echo "target claims_pack_1000_documents_peak $(cget claims_pack_1000_documents_peak) MB (target < 400)"

# The claim pack's claim.pdf: every item as a claim without documents (the summary beside the
# Simple Listing's PDF above), then 1,000 items with three documents each in a process of its own.
claim_summary=$(QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$bin/bench_claimpdf" "$data" summary 2>/dev/null)
echo "$claim_summary"
claim_documents=$(QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$bin/bench_claimpdf" - documents 2>/dev/null)
echo "$claim_documents"
pget() { printf '%s\n%s\n' "$claim_summary" "$claim_documents" | awk -v k="$1" '$1 == k { print $2 }'; }
echo "ratio claim_summary_pdf $(ratio "$(pget claim_summary_pdf)" "$(rget report_listing_pdf)") x report_listing_pdf (target <= 1.5)"
echo "figure claim_pdf_no_documents $(pget claim_pdf_no_documents) ms, claim.pdf alone"
echo "figure claim_pdf_1000x3 $(pget claim_pdf_1000x3) ms, claim.pdf alone"
echo "figure claim_pdf_1000x3_peak $(pget claim_pdf_1000x3_peak) MB, claim.pdf alone"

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

# The same items with three documents each (a photo and a receipt of their own, a manual shared
# by the items of one model), in a copy of the folder: start-up and opening beside the same
# figures without documents (best of three start-ups each, in turn), backup and restore beside
# zip -6 and unzip -o on the same files.
docdata=$(mktemp -d)
trap 'rm -rf "$data" "$docdata"' EXIT
cp -a "$data/." "$docdata/"
"$bin/bench_documents" generate "$docdata"
first_paint() { QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$bin/bench_startup" "$1" 2>/dev/null | awk '$1 == "startup_first_paint" { print $2 }'; }
lower() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a + 0 < b + 0) ? a : b }'; }
paint_without="" paint_with=""
for _ in 1 2 3; do
    paint_without=$(lower "$(first_paint "$data")" "$paint_without")
    paint_with=$(lower "$(first_paint "$docdata")" "$paint_with")
done
# The documents' part of start-up on its own.
"$bin/bench_documents" open "$docdata"
open_without=$("$bin/bench_table" open "$data" | awk '$1 == "open_first_record" { print $2 }')
open_with=$("$bin/bench_table" open "$docdata" | awk '$1 == "open_first_record" { print $2 }')
echo "startup_first_paint_best_of_three $paint_without ms"
echo "startup_first_paint_with_documents $paint_with ms"
echo "open_first_record_again $open_without ms"
echo "open_first_record_with_documents $open_with ms"
echo "ratio startup_first_paint_with_documents $(ratio "$paint_with" "$paint_without") x without documents (target: within noise)"
echo "ratio open_first_record_with_documents $(ratio "$open_with" "$open_without") x without documents (target: within noise)"
docbackup=$("$bin/bench_backup" "$docdata" | awk '{ $1 = $1 "_with_documents"; print }')
echo "$docbackup"
scratch=$(mktemp -d)
mkdir -p "$scratch/live"
# The members the backup takes: the table and list files, the index and each hash-named file.
ref_zip=$(ms sh -c 'cd "$1" && rm -f "$2/ref.zip" && { ls items.dat items.blb items.idx *.[tT][xX][tT] documents.dat; find documents -maxdepth 1 -type f | grep -E "^documents/[0-9a-f]{64}$"; } | zip -6 -q "$2/ref.zip" -@' _ "$docdata" "$scratch")
ref_unzip=$(ms unzip -o -q "$scratch/ref.zip" -d "$scratch/live")
rm -rf "$scratch" "$docdata"
dget() { echo "$docbackup" | awk -v k="$1" '$1 == k { print $2 }'; }
echo "reference zip_6_with_documents $ref_zip ms"
echo "reference unzip_o_with_documents $ref_unzip ms"
echo "ratio backup_write_with_documents $(ratio "$(dget backup_write_with_documents)" "$ref_zip") x zip -6 (target <= 1.2)"
echo "ratio restore_with_documents $(ratio "$(dget restore_with_documents)" "$ref_unzip") x unzip -o (target <= 1.5)"

# Moving between items with and without 50 picture documents, their thumbnails cached, on the
# main window with the Documents page showing; in a copy of the folder, which gets the documents.
navdata=$(mktemp -d)
trap 'rm -rf "$data" "$navdata"' EXIT
cp -a "$data/." "$navdata/"
nav=$(QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$bin/bench_documents" navigate "$navdata" 2>/dev/null)
rm -rf "$navdata"
echo "$nav"
nget() { echo "$nav" | awk -v k="$1" '$1 == k { print $2 }'; }
echo "figure documents_next_extra $(awk -v a="$(nget documents_next_into_50)" -v b="$(nget documents_next_into_none)" 'BEGIN { printf "%.4f", a - b }') ms more into 50 documents than into none, the action alone"
echo "target documents_next_extra_shown $(awk -v a="$(nget documents_next_into_50_shown)" -v b="$(nget documents_next_into_none_shown)" 'BEGIN { printf "%.4f", a - b }') ms more into 50 documents than into none, shown (target < 5)"

# A 20 MB PDF added as a document: copied, hashed and flushed, then its thumbnail made.
docs=$(QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$bin/bench_documents" 2>/dev/null)
echo "$docs"
echo "target document_add_20mb_pdf $(echo "$docs" | awk '$1 == "document_add_20mb_pdf" { print $2 }') ms (target < 400)"

imaging
