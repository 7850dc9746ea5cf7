#!/usr/bin/env bash
# Builds the benchmark programs (bench/*.cpp) in a Release build of their own folder, runs
# each, and prints every benchmark's figure; then, for every goal a program states in its
# source as
#   // Goal: NAME <= RATIO x BASELINE     (or >=)
# (NAME and BASELINE are benchmark names of the same run, e.g. UpdateOneShader/100000, or
# counters a benchmark reports, e.g. speedup and N), the figure, the baseline, their ratio
# and the goal. Slow figures are reported, never failed:
# timings on shared machines are noisy. Not part of CI.
#   scripts/bench.sh [FILTER]     (FILTER: a --benchmark_filter regular expression)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-bench}
filter=${1:-.}
"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAMRIK_BUILD_TESTS=OFF ${CMAKE_ARGS:-} >/dev/null
targets=()
for src in "$root"/bench/*.cpp; do targets+=("bench_$(basename "$src" .cpp)"); done
cmake --build "$build" --target "${targets[@]}"

for src in "$root"/bench/*.cpp; do
  stem=$(basename "$src" .cpp)
  csv=$build/bench_$stem.csv
  echo
  echo "== bench_$stem"
  if ! "$build/bin/bench_$stem" --benchmark_filter="$filter" --benchmark_format=csv >"$csv" 2>"$build/bench_$stem.log"; then
    echo "bench_$stem failed:"; tail -5 "$build/bench_$stem.log"; continue
  fi
  # Times in nanoseconds by name; the name loses the suffixes Google Benchmark adds
  # (/iterations:N, /min_time:T, /real_time, /manual_time). Counters (the columns after the
  # standard ones) by their column name, from the last row that reports them. Lines of the
  # output that are not rows of the table are passed over.
  awk -F, -v goals="$(grep -E '^// Goal: ' "$src" || true)" '
    function ns(t, unit) { return unit == "s" ? t * 1e9 : unit == "ms" ? t * 1e6 : unit == "us" ? t * 1e3 : t }
    function show(t) { return t >= 1e9 ? sprintf("%.3f s", t / 1e9) : t >= 1e6 ? sprintf("%.3f ms", t / 1e6) : t >= 1e3 ? sprintf("%.3f us", t / 1e3) : sprintf("%.1f ns", t) }
    function known(x) { return (x in time) || (x in counter) }
    function value(x) { return (x in time) ? time[x] : counter[x] }
    function shown(x) { return (x in time) ? show(time[x]) : sprintf("%.3f", counter[x]) }
    /^name,/ {
      header = 1
      for (k = 1; k <= NF; ++k) { column[k] = $k; gsub(/"/, "", column[k]) }
      next
    }
    !header || !/^"/ { next }
    {
      name = $1; gsub(/"/, "", name)
      gsub(/\/(iterations:[0-9]+|min_time:[0-9.]+|real_time|manual_time)/, "", name)
      if ($3 == "") { printf "  %-40s %s\n", name, "error"; next }
      time[name] = ns($3, $5)
      for (k = 11; k <= NF; ++k) if ($k != "") counter[column[k]] = $k + 0
      printf "  %-40s %14s\n", name, show(time[name])
    }
    END {
      n = split(goals, lines, "\n")
      if (n == 0) { print "  (no goal stated in the source)"; exit }
      printf "\n  %-28s %12s  %-28s %12s %8s  %s\n", "benchmark", "figure", "baseline", "figure", "ratio", "goal"
      for (i = 1; i <= n; ++i) {
        # // Goal: NAME <= RATIO x BASELINE   (or >=; NAME and BASELINE: benchmarks or counters)
        split(lines[i], f, " ")
        figure = f[3]; op = f[4]; goal = f[5]; base = f[7]
        if (!known(figure) || !known(base) || value(base) == 0) {
          printf "  %-28s %12s  %-28s %12s %8s  %s %s x  (not measured in this run)\n", figure, "-", base, "-", "-", op, goal
          continue
        }
        ratio = value(figure) / value(base)
        met = op == ">=" ? ratio >= goal : ratio <= goal
        printf "  %-28s %12s  %-28s %12s %8.2f  %s %s x  %s\n", figure, shown(figure), base, shown(base), ratio, op, goal,
               met ? "within" : (op == ">=" ? "UNDER" : "OVER")
      }
    }' "$csv"
done
