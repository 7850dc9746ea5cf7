#!/usr/bin/env bash
# Installs dependencies, configures, builds and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/deps.sh"
# The Check build type (no optimisation, no debug information) unless CMAKE_ARGS names another;
# compiler warnings are errors (CMAKE_ARGS=-DTAMRIK_WERROR=OFF keeps them warnings).
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Check -DTAMRIK_WERROR=ON ${CMAKE_ARGS:-}
cmake --build "$build"
# One ctest entry per test program, run whole and shuffled; each writes its results to
# test-results/, from which the count of tests is summed.
results=$build/test-results
rm -rf "$results"
status=0
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" || status=$?
tests=0 failed=0 skipped=0 programs=0
for xml in "$results"/*.xml; do
  [ -e "$xml" ] || continue
  programs=$((programs + 1))
  head=$(grep -m1 '<testsuites ' "$xml")
  tests=$((tests + $(sed -E 's/.* tests="([0-9]+)".*/\1/' <<<"$head")))
  failed=$((failed + $(sed -E 's/.* failures="([0-9]+)".*/\1/' <<<"$head")))
  skipped=$((skipped + $(grep -c 'result="skipped"' "$xml" || true)))
done
echo "Tests: $tests in $programs programs, $failed failed, $skipped skipped"
exit "$status"
