// The baseline of an export that makes new arrays every time: the arrays' bytes copied into
// new buffers of the arrays' sizes, allocated in the timing (and released outside it), so the
// copy pays the system for the first touch of new pages as the export's arrays do. Timed in
// wall time, or in the process's CPU time (ProcessCpuTime.h) for an export timed in it.
#pragma once
#include <benchmark/benchmark.h>

#include "ProcessCpuTime.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

inline void CopyIntoFreshBuffers(benchmark::State& state, const std::vector<size_t>& sizes, bool cpuTime = false) {
  std::vector<unsigned char> source(std::accumulate(sizes.begin(), sizes.end(), size_t{0}), 1);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu = ProcessCpuSeconds();
    std::vector<std::unique_ptr<unsigned char[]>> targets;
    targets.reserve(sizes.size());
    size_t at = 0;
    for (size_t size : sizes) {
      targets.push_back(std::make_unique_for_overwrite<unsigned char[]>(size));
      std::memcpy(targets.back().get(), source.data() + at, size);
      benchmark::DoNotOptimize(targets.back().get());
      at += size;
    }
    benchmark::ClobberMemory();
    state.SetIterationTime(cpuTime ? ProcessCpuSeconds() - cpu
                                   : std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    state.PauseTiming();
    targets.clear();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(source.size()) * state.iterations());
}
