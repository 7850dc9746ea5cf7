/*
 * Runs one histogram pass: the picture is sampled in parallel bands, given to the histogram and
 * counted, and then an event announces the result. SetJob has to come before the thread starts,
 * because Main reads the job without a lock.
 */
#include "plugin/networkeditor/HistogramRenderThread.h"

#include <algorithm>

void HistogramRenderThread::SetJob(OstrelHistogram* histogram, BaseShader* shader, Int32 width, Int32 height) {
  _histogram = histogram;
  _shader = shader;
  _width = std::clamp(width, HistogramSettings::kMinSize, HistogramSettings::kMaxSize);
  _height = std::clamp(height, HistogramSettings::kMinSize, HistogramSettings::kMaxSize);
}

HistogramBitmap HistogramRenderThread::Sample() {
  if (!_shader) return nullptr;
  HistogramBitmap pixels(BaseBitmap::Alloc());
  if (!pixels || pixels->Init(_width, _height, 96) != IMAGERESULT_OK) return nullptr;
  const Float band = _height * 0.125;
  for (Int32 i = 0; i < kSampleThreads; ++i) {
    // Bounds are truncated from a fractional band, and each end equals the next start. For a
    // height of 100 the band is 12.5: rows 0 to 12, 12 to 25, and finally 87 to 100.
    const Int32 first = static_cast<Int32>(i * band);
    const Int32 last = i == kSampleThreads - 1 ? _height : static_cast<Int32>((i + 1) * band);
    _samplers[static_cast<size_t>(i)].SetBand(_shader, pixels.get(), _width, _height, first, last, this);
    _samplers[static_cast<size_t>(i)].Start();
  }
  // Every sampler is joined before the picture is read or freed.
  for (HistogramSampleThread& sampler : _samplers) {
    sampler.Wait();
    sampler.End(true);
  }
  return pixels;
}

void HistogramRenderThread::Main() {
  OstrelHistogram* histogram = _histogram;
  if (!histogram) return;
  histogram->SetBusy(true);
  const HistogramBitmap pixels = Sample();
  // A run told to stop still hands over what it sampled.
  histogram->SetImage(pixels.get());
  // Counting comes before the event, so listeners find finished counts.
  histogram->Recompute();
  SpecialEventAdd(HISTOGRAM_EVENT, HISTOGRAM_EVENT_COUNTED);
}
