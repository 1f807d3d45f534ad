#!/usr/bin/env bash
# The wzdb tool end to end: writes the sample file set, describes it, reads
# it back whole and through a box, and checks what comes out.
set -euo pipefail
wzdb=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

"$wzdb" sample "$dir/cities.shp" 2>/dev/null | grep -q "12 features written"
# Writing the sample again replaces it, and nothing lands on standard error.
errors=$("$wzdb" sample "$dir/cities.shp" 2>&1 >/dev/null)
[ -z "$errors" ] || { echo "sample wrote to standard error: $errors" >&2; exit 1; }
describe=$("$wzdb" describe "$dir/cities.shp")
grep -q "^code page  utf-8 (Windows code page 65001), texts shown as UTF-8$" <<<"$describe"
grep -q "^features   12$" <<<"$describe"
grep -q "GEOMETRY *geometry *kinds=point srs=+proj=longlat +datum=WGS84" <<<"$describe"
grep -q "FOUNDED *datetime" <<<"$describe"

all=$("$wzdb" dump "$dir/cities.shp" 2>/dev/null)
[ "$(wc -l <<<"$all")" -eq 13 ]
grep -qP "^6\tPOINT \(6.1432 46.2044\)\tGeneva\t203856\t\t01.01.1124\t15.93$" <<<"$all"

box=$("$wzdb" dump "$dir/cities.shp" --bbox 5,45,11,48 --columns NAME,POP 2>/dev/null)
expected=$'NAME\tPOP\nAarau\t21726\nBasel\t173863\nBern\t134591\nChur\t37714\nGeneva\t203856\nLugano\t62615\nZurich\t421878'
[ "$box" = "$expected" ]

filtered=$("$wzdb" dump "$dir/cities.shp" --filter "POP > 100000 and NAME like 'b%'" \
           --columns NAME 2>/dev/null)
[ "$filtered" = $'NAME\nBasel\nBern' ]
nocode=$("$wzdb" dump "$dir/cities.shp" --filter "CODE is null " --columns NAME 2>/dev/null)
[ "$nocode" = $'NAME\nGeneva\nOslo' ]
if "$wzdb" dump "$dir/cities.shp" --filter "POP >> 1" 2>/dev/null; then
  echo "a filter that does not parse was not refused" >&2
  exit 1
fi

# Columns in the listed order, names in any case, the feature id included;
# the filter reads a column the list leaves out.
picked=$("$wzdb" dump "$dir/cities.shp" --columns "pop;name __featid" --filter "AREA < 13" \
         2>/dev/null)
[ "$picked" = $'POP\tNAME\t__FeatID\n21726\tAarau\t0\n5827\tValletta\t10' ]

"$wzdb" json "$dir/cities.shp" | grep -q '"name":"cities"'
if nope=$("$wzdb" dump "$dir/cities.shp" --columns NAME,NOPE 2>&1); then
  echo "an unknown column was not refused" >&2
  exit 1
fi
grep -q '"NOPE"' <<<"$nope" || { echo "the refusal does not name the column: $nope" >&2; exit 1; }
# A reprojected, filtered copy; the destination is never replaced unless asked.
copied=$("$wzdb" copy "$dir/cities.shp" "$dir/mercator.shp" --t-srs EPSG:3857 \
         --where "POP > 100000" 2>/dev/null)
grep -q "^rows inserted  8$" <<<"$copied"
grep -q "Mercator_Auxiliary_Sphere" "$dir/mercator.prj"
merc=$("$wzdb" dump "$dir/mercator.shp" --columns NAME,GEOMETRY --filter "NAME = 'Bern'" 2>/dev/null)
[ "$merc" = $'NAME\tGEOMETRY\nBern\tPOINT (829040.7757 5933590.4754)' ]
if "$wzdb" copy "$dir/cities.shp" "$dir/mercator.shp" 2>/dev/null >/dev/null; then
  echo "an existing destination was replaced" >&2
  exit 1
fi
"$wzdb" copy "$dir/cities.shp" "$dir/mercator.shp" --overwrite --limit 2 2>/dev/null \
  | grep -q "^rows inserted  2$"
echo "wzdb smoke test passed"
