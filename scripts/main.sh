#!/usr/bin/env bash
# The main job: installs what is missing, builds, and runs the wzdb tool.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build" -DWZDB_BUILD_TESTS=OFF
wzdb="$root/build/bin/wzdb"
"$wzdb" version
"$wzdb" provider WzShp.dll
