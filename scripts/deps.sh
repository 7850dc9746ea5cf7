#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Quick when all are present.
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config ccache lld
  libgtest-dev libgmock-dev libbenchmark-dev
  libopenimageio-dev openimageio-tools libopencolorio-dev
  libopenvdb-dev libboost-dev libembree-dev
  zlib1g-dev nlohmann-json3-dev libpugixml-dev libxml2-utils
  python3
  clang libfuzzer-14-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  # Another install at the same time holds the package manager's lock: wait for it.
  "$(dirname "$0")/apt-get.sh" update -qq
  "$(dirname "$0")/apt-get.sh" install -y -qq --no-install-recommends "${missing[@]}"
fi
# The outside readers of exported files (npm).
"$(dirname "$0")/readers.sh"
