// Measures the phases of a final render: render runs the same job several times in a row
// (video-post setting 4501, default 5), prints the averages of the phase timings to the host
// console and, when setting 4502 names a report file, writes every iteration and the
// averages into it. A failing iteration ends the benchmark with its result and reports
// nothing; a count below 1 renders and reports nothing.
#pragma once
#include <string>
#include <vector>

#include "plugin/render/Renderer.h"

// Phase timings of one iteration, in seconds.
struct BenchmarkTiming {
  float creation = 0;
  float setup = 0;
  float exportScene = 0;
  float render = 0;
  float cleanup = 0;
  float total = 0;
};

class BenchmarkRenderer : public Renderer {
public:
  BenchmarkRenderer() = default;
  ~BenchmarkRenderer() override = default;

  Int32 render() override;
  const std::vector<BenchmarkTiming>& GetTimings() const { return _timings; }

  // The report file's text for these iterations (their averages over count iterations).
  static std::string ReportText(const std::vector<BenchmarkTiming>& timings);
  static BenchmarkTiming Average(const std::vector<BenchmarkTiming>& timings);

private:
  std::vector<BenchmarkTiming> _timings;
};
