#!/usr/bin/env bash
# The main job: installs what is missing, builds, and runs the wzdb tool on
# sample data: it writes a small point file set through the shapefile
# provider, describes it, queries it back and copies it into a new set
# reprojected to web Mercator.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build-main" -DWZDB_BUILD_TESTS=OFF
wzdb="$root/build-main/bin/wzdb"
sample="$root/build-main/sample/cities.shp"
mercator="$root/build-main/sample/cities_mercator.shp"
rm -f "${sample%.shp}".* "${mercator%.shp}".*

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
echo "-- the rows where POP > 100000, copied into a new set in web Mercator (EPSG:3857)"
"$wzdb" copy "$sample" "$mercator" --t-srs EPSG:3857 --where "POP > 100000"
"$wzdb" describe "$mercator"
"$wzdb" dump "$mercator" --columns NAME,POP,GEOMETRY
