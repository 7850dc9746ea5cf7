#!/usr/bin/env bash
# Renders a host document with the plug-in: scripts/render.sh DOCUMENT.json OUTPUT [host options]
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 DOCUMENT.json OUTPUT [host options...]" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
if [ ! -x "$build/bin/host" ]; then
  "$root/scripts/deps.sh"
  cmake -S "$root" -B "$build" -G Ninja
  cmake --build "$build"
fi
doc=$1 out=$2
shift 2
exec "$build/bin/host" -plugins "$build/plugins" -render "$doc" -oimage "$out" "$@"
