#!/usr/bin/env bash
# Fuzzes the parsers of outside input: scripts/fuzz.sh [SECONDS] [TARGET...]
# Builds the fuzz targets with clang and libFuzzer in build-fuzz/ (FUZZ_BUILD_DIR) and runs
# each target (default: all of fuzz/*.cpp) for SECONDS (default 60), one after another. New
# corpus entries stay in the build folder, never in fuzz/corpus/. The first crash, leak or
# undefined behaviour stops the run and names the reproducer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${1:-60}
shift $(($# > 0 ? 1 : 0))
if ! [[ $seconds =~ ^[0-9]+$ ]]; then
  echo "usage: $0 [SECONDS] [TARGET...]" >&2
  exit 2
fi
targets=("$@")
if ((${#targets[@]} == 0)); then
  for source in "$root"/fuzz/*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

"$root/scripts/deps.sh"
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DTAMRIK_FUZZ=ON -DTAMRIK_BUILD_TESTS=OFF \
    -DTAMRIK_BUILD_BENCH=OFF -DTAMRIK_WERROR=ON
fi
cmake --build "$build" --target $(printf 'fuzz_%s ' "${targets[@]}")

export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
for name in "${targets[@]}"; do
  corpus="$build/fuzz-corpus/$name"
  artifacts="$build/fuzz-artifacts/$name"
  log="$build/fuzz-logs/$name.log"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  echo "fuzz_$name: ${seconds}s"
  if ! "$build/bin/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=1 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "$root/fuzz/corpus/$name" >"$log" 2>&1; then
    tail -n 40 "$log"
    reproducer=$(ls -t "$artifacts" 2>/dev/null | head -n 1)
    echo "fuzz_$name failed; reproducer: ${reproducer:+$artifacts/$reproducer} (log: $log)" >&2
    exit 1
  fi
  grep -E '^stat::(number_of_executed_units|new_units_added|peak_rss_mb)' "$log" | sed 's/^/  /'
done
