// The histogram's render thread: splits the rows of the picture over eight sample threads,
// joins them, hands the (possibly partial) picture to the graph, recounts and posts the
// histogram event. One run at a time; the job is set while it does not run.
#pragma once
#include <array>

#include "c4d.h"
#include "plugin/networkeditor/HistogramSampleThread.h"
#include "plugin/networkeditor/OstrelHistogram.h"

// The histogram event: the counts changed (posted from the render thread).
enum : Int32 { HISTOGRAM_EVENT = 1038094, HISTOGRAM_EVENT_COUNTED = 1056 };

class HistogramRenderThread : public C4DThread {
public:
  static constexpr Int32 kSampleThreads = 8;

  // Joined before the sample threads go.
  ~HistogramRenderThread() override { End(true); }
  // A null shader empties the graph.
  void SetJob(OstrelHistogram* histogram, BaseShader* shader, Int32 width, Int32 height);
  void Main() override;
  const Char* GetThreadName() override { return "HistogramRenderThread"; }

private:
  // The sampled float picture; null without a shader.
  HistogramBitmap Sample();

  OstrelHistogram* _histogram = nullptr;
  BaseShader* _shader = nullptr;
  Int32 _width = 0, _height = 0;
  std::array<HistogramSampleThread, kSampleThreads> _samplers;
};
