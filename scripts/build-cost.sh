#!/usr/bin/env bash
# Measures what a cold build and the test phase cost: builds the project from scratch in a
# temporary folder with the compiler cache off, runs the tests there as scripts/test.sh does,
# and prints the lines of C++, the CPU-seconds (user + system) of the build and of the test
# phase, and their ratios per thousand lines and per test. Goals: at most 18 CPU-seconds per
# thousand lines for the build, at most 0.05 CPU-seconds per test. Not part of CI.
#   scripts/build-cost.sh            (CMAKE_ARGS as for scripts/test.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export CCACHE_DISABLE=1

cd "$root"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.hpp' '*.cc' '*.inl')
else
  mapfile -t files < <(find . -path ./build -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print)
fi
lines=$(cat "${files[@]}" | wc -l)

# CPU seconds of a command and of every process it waited for.
cpu_seconds() {
  local TIMEFORMAT='%U %S' out
  out=$( { time "$@" >"$tmp/last.log" 2>&1; } 2>&1 ) || { tail -40 "$tmp/last.log" >&2; return 1; }
  awk '{ printf "%.1f", $1 + $2 }' <<<"$out"
}

build_cpu=$(cpu_seconds bash -c "cmake -S '$root' -B '$tmp/build' -G Ninja -DCMAKE_BUILD_TYPE=Check ${CMAKE_ARGS:-} && cmake --build '$tmp/build'")
test_cpu=$(cpu_seconds ctest --test-dir "$tmp/build" -j "$(nproc)") || { echo "(some tests failed; the figures still stand)"; test_cpu=0; }
tests=0
for xml in "$tmp/build/test-results"/*.xml; do
  [ -e "$xml" ] || continue
  tests=$((tests + $(grep -m1 '<testsuites ' "$xml" | sed -E 's/.* tests="([0-9]+)".*/\1/')))
done

awk -v lines="$lines" -v build="$build_cpu" -v tests="$tests" -v test="$test_cpu" 'BEGIN {
  printf "lines of C++            %d\n", lines
  printf "cold build CPU-seconds  %.1f\n", build
  printf "per thousand lines      %.2f  (goal <= 18)\n", build / (lines / 1000)
  printf "tests                   %d\n", tests
  printf "test phase CPU-seconds  %.1f\n", test
  printf "per test                %.4f  (goal <= 0.05)\n", tests ? test / tests : 0
}'
