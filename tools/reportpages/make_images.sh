#!/bin/sh
# Renders the first page of each report to docs/screenshots/reports/<report>.png.
#   tools/reportpages/make_images.sh <build folder>
set -e
build=${1:-build/dev}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
QT_QPA_PLATFORM=offscreen "$build/bin/belongo_reportpages" "$out" >/dev/null
mkdir -p docs/screenshots/reports
for pdf in "$out"/*.pdf; do
    name=$(basename "$pdf" .pdf)
    pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$pdf" "docs/screenshots/reports/$name"
done
