#!/usr/bin/env bash
# Builds the benchmark programs (bench/*.cpp) in a Release build of their own folder, runs
# each, and prints every benchmark's figure; then, for every goal a program states in its
# source as
#   // Goal: NAME <= RATIO x BASELINE     (or >=)
# (NAME and BASELINE are benchmark names of the same run, e.g. UpdateOneShader/100000, or
# counters a benchmark reports, e.g. speedup and N, named with their benchmark where more
# than one reports them: IprEdit/10000:scan_ms), the figure, the baseline, their ratio and
# the goal. Slow figures are reported, never failed: timings on shared machines are noisy.
# Not part of CI.
#
# On a shared machine a figure and its baseline measured one after the other see different
# loads. So each program runs every benchmark BENCH_REPETITIONS times (default 5) in a random
# interleaved order (a figure's repetitions mixed with its baseline's), and a figure is the
# median of its repetitions (a counter: the median of its values); the ratio is the ratio of
# the medians, shown with the ratio of the minima and each side's spread (the range of its
# repetitions over their median). A goal whose figure or baseline did not run (filtered out,
# failed) says so; it never falls back on a figure of another benchmark or size.
#
# One run at a time builds and runs in a folder: a second run waits on the folder's lock and
# says so. BENCH_JOBS limits the build's jobs (default: the build tool's).
#   scripts/bench.sh [FILTER]     (FILTER: a --benchmark_filter regular expression)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-bench}
filter=${1:-.}
repetitions=${BENCH_REPETITIONS:-5}
mkdir -p "$build"
exec 9>"$build/.bench.lock"
if ! flock -n 9; then
  echo "bench.sh: another run holds $build; waiting for it to end"
  flock 9
  echo "bench.sh: $build is free; going on"
fi
"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAMRIK_BUILD_TESTS=OFF ${CMAKE_ARGS:-} >/dev/null
targets=()
for src in "$root"/bench/*.cpp; do targets+=("bench_$(basename "$src" .cpp)"); done
cmake --build "$build" ${BENCH_JOBS:+-j "$BENCH_JOBS"} --target "${targets[@]}"

for src in "$root"/bench/*.cpp; do
  stem=$(basename "$src" .cpp)
  csv=$build/bench_$stem.csv
  echo
  echo "== bench_$stem"
  # JSON, written as one table below: Google Benchmark's own CSV output cannot hold rows with
  # different counters once their repetitions are interleaved.
  if ! "$build/bin/bench_$stem" --benchmark_filter="$filter" --benchmark_format=json \
      --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
      >"$build/bench_$stem.json" 2>"$build/bench_$stem.log"; then
    echo "bench_$stem failed:"; tail -5 "$build/bench_$stem.log"; continue
  fi
  # A program none of whose benchmarks match the filter writes nothing: its goals are named as
  # not measured below.
  python3 - "$build/bench_$stem.json" >"$csv" <<'PY' || { echo "bench_$stem: its output cannot be read"; continue; }
import json, sys
standard = ["name", "iterations", "real_time", "cpu_time", "time_unit", "bytes_per_second", "items_per_second",
            "label", "error_occurred", "error_message"]
known = set(standard) | {"family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
                         "repetition_index", "threads", "aggregate_name", "aggregate_unit"}
text = open(sys.argv[1]).read()
runs = [r for r in (json.loads(text) if text.strip() else {}).get("benchmarks", []) if r.get("run_type") != "aggregate"]
counters = []
for r in runs:
    counters += [k for k in r if k not in known and k not in counters]
def field(value):
    return "" if value is None or isinstance(value, bool) else str(value).replace(",", ";").replace('"', "'")
print(",".join(standard + counters))
for r in runs:
    row = [field(r.get(k)) for k in standard[1:]] + [field(r.get(k)) for k in counters]
    if r.get("error_occurred"):
        row[1] = row[2] = ""
    print(",".join(['"' + field(r.get("name")) + '"'] + row))
PY
  # Times in nanoseconds by name; the name loses the suffixes Google Benchmark adds
  # (/iterations:N, /min_time:T, /real_time, /manual_time). The aggregate rows of the
  # repetitions (_mean, _median, ...) are passed over: the medians and ranges are taken here.
  # Counters (the columns after the standard ones) by "benchmark:counter", and by the bare
  # counter name where only one benchmark reports it. Lines of the output that are not rows
  # of the table are passed over.
  awk -F, -v goals="$(grep -E '^// Goal: ' "$src" || true)" '
    function ns(t, unit) { return unit == "s" ? t * 1e9 : unit == "ms" ? t * 1e6 : unit == "us" ? t * 1e3 : t }
    function show(t) { return t >= 1e9 ? sprintf("%.3f s", t / 1e9) : t >= 1e6 ? sprintf("%.3f ms", t / 1e6) : t >= 1e3 ? sprintf("%.3f us", t / 1e3) : sprintf("%.1f ns", t) }
    function add(key, v) { values[key, ++count[key]] = v }
    # The median, smallest and largest of the values of key, into med, lo, hi.
    function summarise(key,   n, k, j, x, sorted) {
      n = count[key]
      for (k = 1; k <= n; ++k) {
        x = values[key, k]
        for (j = k - 1; j >= 1 && sorted[j] > x; --j) sorted[j + 1] = sorted[j]
        sorted[j + 1] = x
      }
      lo = sorted[1]; hi = sorted[n]
      med = n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
    }
    # The key of a goal operand: a benchmark time, a qualified counter, or a counter only one
    # benchmark reports; "" (and why, in missing) when this run has no such figure.
    function resolve(x,   part, bench) {
      split(x, part, ":")
      bench = part[2] != "" ? part[1] : x
      if (bench in failed) { missing = bench " failed in this run"; return "" }
      if (("t:" x) in count) return "t:" x
      if (("c:" x) in count) return "c:" x
      if (x in owners) {
        if (owners[x] > 1) { missing = x " is reported by " owners[x] " benchmarks: name one (BENCHMARK:" x ")"; return "" }
        return "c:" owner[x] ":" x
      }
      missing = (bench in seen ? x " is not reported by " bench : bench " did not run in this run")
      return ""
    }
    function shown(key, v) { return substr(key, 1, 2) == "t:" ? show(v) : sprintf("%.3f", v) }
    /^name,/ {
      header = 1
      for (k = 1; k <= NF; ++k) { column[k] = $k; gsub(/"/, "", column[k]) }
      next
    }
    !header || !/^"/ { next }
    {
      name = $1; gsub(/"/, "", name)
      if (name ~ /_(mean|median|stddev|cv)$/) next
      gsub(/\/(iterations:[0-9]+|min_time:[0-9.]+|repeats:[0-9]+|real_time|manual_time)/, "", name)
      if (!(name in seen)) { seen[name] = 1; order[++names] = name }
      if ($3 == "") { failed[name] = 1; next }
      add("t:" name, ns($3, $5))
      for (k = 11; k <= NF; ++k) {
        if ($k == "") continue
        key = "c:" name ":" column[k]
        if (!(key in count) && !((name, column[k]) in reported)) {
          reported[name, column[k]] = 1
          owners[column[k]]++
          owner[column[k]] = name
        }
        add(key, $k + 0)
      }
    }
    END {
      printf "  %-40s %14s %14s %14s %7s\n", "benchmark (repetitions)", "median", "min", "max", "spread"
      for (i = 1; i <= names; ++i) {
        name = order[i]
        if (name in failed) { printf "  %-40s %s\n", name, "error"; continue }
        summarise("t:" name)
        printf "  %-40s %14s %14s %14s %6.1f%%\n", name " (" count["t:" name] ")", show(med), show(lo), show(hi),
               (med > 0 ? 100 * (hi - lo) / med : 0)
      }
      n = split(goals, lines, "\n")
      if (n == 0) { print "  (no goal stated in the source)"; exit }
      printf "\n  %-30s %12s %6s  %-30s %12s %6s %7s %7s  %s\n", "benchmark", "median", "spread", "baseline", "median", "spread",
             "ratio", "(min)", "goal"
      for (i = 1; i <= n; ++i) {
        # // Goal: NAME <= RATIO x BASELINE   (or >=; NAME and BASELINE: benchmarks or counters)
        split(lines[i], f, " ")
        figure = f[3]; op = f[4]; goal = f[5]; base = f[7]
        missing = ""
        a = resolve(figure)
        b = a == "" ? "" : resolve(base)
        if (a == "" || b == "") {
          printf "  %-30s %12s %6s  %-30s %12s %6s %7s %7s  %s %s x  (not measured: %s)\n", figure, "-", "", base, "-", "", "-",
                 "-", op, goal, missing
          continue
        }
        summarise(a); fm = med; fl = lo; fh = hi
        summarise(b); bm = med; bl = lo; bh = hi
        if (bm == 0 || bl == 0) {
          printf "  %-30s %12s %6s  %-30s %12s %6s %7s %7s  %s %s x  (not measured: %s is 0)\n", figure, shown(a, fm), "", base, "0",
                 "", "-", "-", op, goal, base
          continue
        }
        ratio = fm / bm
        met = op == ">=" ? ratio >= goal : ratio <= goal
        printf "  %-30s %12s %5.1f%%  %-30s %12s %5.1f%% %7.2f %7.2f  %s %s x  %s\n", figure, shown(a, fm),
               (fm != 0 ? 100 * (fh - fl) / fm : 0), base, shown(b, bm), 100 * (bh - bl) / bm, ratio, fl / bl, op, goal,
               met ? "within" : (op == ">=" ? "UNDER" : "OVER")
      }
    }' "$csv"
done
