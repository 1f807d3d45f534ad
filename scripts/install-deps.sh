#!/usr/bin/env bash
# Installs the Debian 12 packages the project builds, tests and benchmarks
# with, when they are missing. The one place that lists them. Needs root (or
# sudo) only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libgeos-dev libproj-dev proj-bin proj-data libgdal-dev
  libpoco-dev rapidjson-dev libshp-dev libsqlite3-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  locales
  libssl-dev openssl
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
