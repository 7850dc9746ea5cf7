#!/usr/bin/env bash
# Renders a host document with the plug-in: scripts/render.sh DOCUMENT.json OUTPUT [host options]
#
# Renders run on an optimised build of this script's own, build-render/ (Release, without the
# tests and the benchmarks), brought up to date first: the tests' unoptimised build reads a large document several
# times slower. BUILD_DIR names another build to use as it stands (the end-to-end tests name
# theirs). OUTPUT and the document's own relative paths resolve as the host resolves them: the
# script changes no folder.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 DOCUMENT.json OUTPUT [host options...]" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -n "${BUILD_DIR:-}" ]; then
  build=$BUILD_DIR
  if [ ! -x "$build/bin/host" ]; then
    echo "$0: no host program in $build/bin (BUILD_DIR)" >&2
    exit 1
  fi
else
  build=$root/build-render
  log=$build/build.log
  # One line says what comes first and where; the build's own lines go to its log, shown
  # (their end) only when it fails. The standard output is the host's.
  if [ -x "$build/bin/host" ]; then
    echo "$0: bringing the optimised build in $build up to date first (log: $log)" >&2
  else
    echo "$0: making an optimised build in $build first, once (several minutes; log: $log)" >&2
  fi
  mkdir -p "$build"
  if ! {
    [ -x "$build/bin/host" ] || "$root/scripts/deps.sh"
    # Only what a render needs: the host, the plug-in and the other makers' plug-ins, without
    # the tests and the benchmarks (a folder configured before with them is set again).
    if [ ! -f "$build/build.ninja" ] || grep -qsE '^TAMRIK_BUILD_(TESTS|BENCH):BOOL=ON' "$build/CMakeCache.txt"; then
      cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAMRIK_BUILD_TESTS=OFF -DTAMRIK_BUILD_BENCH=OFF
    fi
    cmake --build "$build"
  } >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "$0: the optimised build in $build failed (its whole output: $log)" >&2
    exit 1
  fi
fi
doc=$1 out=$2
shift 2
exec "$build/bin/host" -plugins "$build/plugins" -render "$doc" -oimage "$out" "$@"
