#!/usr/bin/env bash
# Installs every Debian package that building, testing, benchmarking and fuzzing need.
# Idempotent: packages already present are left alone and nothing is downloaded then.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev googletest
  nlohmann-json3-dev rapidjson-dev libcli11-dev
  libpng-dev
  libzxing-dev
  libbenchmark-dev libmuparser-dev
  libqrencode-dev libdmtx-dev libzint-dev
  clang libclang-rt-14-dev clang-format
  valgrind time python3
  python3-dev pybind11-dev python3-pytest python3-zxing-cpp python3-numpy python3-pandas
  libcpp-httplib-dev chromium
)
# The browser tests need Node.js and npm; a Node.js installed from elsewhere brings its own npm, which
# Debian's npm package would conflict with, so Debian's pair is installed only when there is no npm.
if ! command -v npm > /dev/null; then
  PACKAGES+=(nodejs npm)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
