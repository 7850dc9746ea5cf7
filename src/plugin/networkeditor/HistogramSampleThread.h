// One of the histogram's sample threads: samples the shader over a band of rows of the
// picture, one row at a time, and writes only those rows. Stops at the next row when its
// owner (the render thread) is asked to stop.
#pragma once
#include "c4d.h"

class HistogramSampleThread : public C4DThread {
public:
  // Joined before its members go.
  ~HistogramSampleThread() override { End(true); }
  // The rows first to last (exclusive) of a width x height float picture.
  void SetBand(BaseShader* shader, BaseBitmap* pixels, Int32 width, Int32 height, Int32 first, Int32 last,
               C4DThread* owner);
  void Main() override;
  Bool TestDBreak() override { return _owner && _owner->TestBreak(); }
  const Char* GetThreadName() override { return "HistogramSampleThread"; }

private:
  BaseShader* _shader = nullptr;
  BaseBitmap* _pixels = nullptr;
  Int32 _width = 0, _height = 0, _first = 0, _last = 0;
  C4DThread* _owner = nullptr;
};
