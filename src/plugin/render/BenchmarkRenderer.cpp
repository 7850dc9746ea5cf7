/*
 * Runs the inherited Renderer::render several times over and turns its phase timings into averages
 * and a text report. After each successful run the timing fields of the base class are copied into
 * _timings; Average and ReportText work only on the list they are given and need no renderer.
 * Console lines and report come after the last iteration has succeeded, and both take their
 * averages from Average.
 */
#include "plugin/render/BenchmarkRenderer.h"

#include <cstdio>

#include "plugin/util/files/ReplacingFile.h"
#include "plugin/util/logging/FormatHostString.h"
#include "plugin/util/host/HostConversions.h"
#include "plugin/util/files/PathResolver.h"
#include "plugin/util/logging/Logging.h"

namespace {

constexpr Int32 kIterationsId = 4501;
constexpr Int32 kReportFileId = 4502;
// Used when the setting is absent and also when there are no video-post settings.
constexpr Int32 kDefaultIterations = 5;

// The format must hold exactly one floating-point conversion; the buffer cuts the text after 127
// characters. A format of "%.3f sec" with 1.5 gives "1.500 sec".
std::string Format(const char* format, double value) {
  char text[128];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The five phase lines, an empty line and the total line.
std::string TimingBlock(const BenchmarkTiming& t) {
  return Format(" translator creation: %.3f sec\n", t.creation) + Format(" setup: %.3f sec\n", t.setup) +
         Format(" export: %.3f sec\n", t.exportScene) + Format(" render: %.3f sec\n", t.render) +
         Format(" cleanup: %.3f sec\n", t.cleanup) + "\n" + Format(" total: %.3f sec\n", t.total) + "\n";
}

}  // namespace

BenchmarkTiming BenchmarkRenderer::Average(const std::vector<BenchmarkTiming>& timings) {
  BenchmarkTiming sum;
  // An empty list gives all zeros and never reaches the divisions below.
  if (timings.empty()) return sum;
  for (const BenchmarkTiming& t : timings) {
    sum.creation += t.creation;
    sum.setup += t.setup;
    sum.exportScene += t.exportScene;
    sum.render += t.render;
    sum.cleanup += t.cleanup;
    sum.total += t.total;
  }
  // Totals of 2, 4 and 6 seconds sum to 12 and average to 12 / 3 = 4.
  const float count = static_cast<float>(timings.size());
  return {sum.creation / count, sum.setup / count, sum.exportScene / count,
          sum.render / count,   sum.cleanup / count, sum.total / count};
}

std::string BenchmarkRenderer::ReportText(const std::vector<BenchmarkTiming>& timings) {
  std::string text;
  for (size_t i = 0; i < timings.size(); ++i) {
    char heading[64];
    // Iterations are numbered from 0 with at least two digits, so the first heading reads "===
    // iteration 00".
    std::snprintf(heading, sizeof heading, "=== iteration %02d\n\n", static_cast<int>(i));
    text += heading + TimingBlock(timings[i]);
  }
  return text + "=============== average =================\n\n" + TimingBlock(Average(timings));
}

Int32 BenchmarkRenderer::render() {
  RenderContext* context = GetContext();
  const BaseContainer* settings = context->GetVideoPostSettings();
  const Int32 count = settings ? settings->GetInt32(kIterationsId, kDefaultIterations) : kDefaultIterations;
  _timings.clear();
  // Nothing to average: no render, no report (the averages would divide by zero).
  if (count < 1) return OX_SUCCESS;
  for (Int32 i = 0; i < count; ++i) {
    context->ClearNodeNames();
    const Int32 result = Renderer::render();
    // Iterations completed before the failure stay in _timings, where GetTimings still shows them.
    if (result != OX_SUCCESS) return result;
    // The base class keeps only the last run's timings, so they are copied before the next run.
    // The values are matched by position and must follow the field order of BenchmarkTiming.
    _timings.push_back({creationTime, sessionTime, exportTime, renderTime, cleanupTime, totalTime});
  }

  const BenchmarkTiming average = Average(_timings);
  FormatHostString("-----------------------");
  FormatHostString(" translator creation: %.3f sec", average.creation);
  FormatHostString(" setup: %.3f sec", average.setup);
  FormatHostString(" export: %.3f sec", average.exportScene);
  FormatHostString(" render: %.3f sec", average.render);
  FormatHostString(" cleanup: %.3f sec", average.cleanup);
  FormatHostString("%s", "");
  FormatHostString(" total: %.3f sec", average.total);
  FormatHostString("-----------------------");

  // Without settings the name is empty and no report is written.
  const std::string file = settings ? StringToStdString(settings->GetFilename(kReportFileId).GetString()) : std::string();
  if (!file.empty()) {
    const std::string path = context->GetPathResolver().ResolveOutputPath(file, PathResolveOptions::OutputFile());
    // Written whole or not at all; a report that cannot be written is named in the log, so
    // a missing file is never taken for a run that wrote none.
    if (!WriteFileReplacing(path, ReportText(_timings)))
      LogError("The benchmark report could not be written to %s", path.c_str());
  }
  return OX_SUCCESS;
}
