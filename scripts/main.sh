#!/usr/bin/env bash
# The main job: installs what is missing, builds, and runs the wzdb tool on
# sample data: it writes a small point file set through the shapefile
# provider, then describes it and queries it back.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build-main" -DWZDB_BUILD_TESTS=OFF
wzdb="$root/build-main/bin/wzdb"
sample="$root/build-main/sample/cities.shp"
rm -f "${sample%.shp}".*

"$wzdb" version
"$wzdb" provider WzShp.dll
"$wzdb" sample "$sample" 2>/dev/null
"$wzdb" describe "$sample"
echo "-- every row"
"$wzdb" dump "$sample"
echo "-- rows inside the box 5,45,11,48 (Switzerland)"
"$wzdb" dump "$sample" --bbox 5,45,11,48 --columns NAME,POP,FOUNDED
echo "-- rows where POP > 100000 and NAME like 'B%'"
"$wzdb" dump "$sample" --filter "POP > 100000 and NAME like 'B%'" --columns NAME,POP
