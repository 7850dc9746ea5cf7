/*
 * Fills one band of a float picture with shader colours, checking for a stop request before each
 * row. Colours are stored unclamped, so values outside 0 to 1 reach the picture.
 */
#include "plugin/networkeditor/HistogramSampleThread.h"

#include <vector>

#include "plugin/viewport/HostShaderSampling.h"

void HistogramSampleThread::SetBand(BaseShader* shader, BaseBitmap* pixels, Int32 width, Int32 height, Int32 first,
                                    Int32 last, C4DThread* owner) {
  _shader = shader;
  _pixels = pixels;
  _width = width;
  _height = height;
  _first = first;
  _last = last;
  _owner = owner;
}

void HistogramSampleThread::Main() {
  // Both sides need at least two pixels because the coordinates divide by side minus one.
  if (!_shader || !_pixels || _width < 2 || _height < 2) return;
  std::vector<Float32> row(static_cast<size_t>(_width) * 3);
  for (Int32 r = _first; r < _last; ++r) {
    if (TestBreak()) return;
    const Float v = static_cast<Float>(r) / (_height - 1);
    for (Int32 c = 0; c < _width; ++c) {
      const Vector color = SampleHostShader(_shader, static_cast<Float>(c) / (_width - 1), v);
      Float32* pixel = &row[static_cast<size_t>(c) * 3];
      pixel[0] = static_cast<Float32>(color.x);
      pixel[1] = static_cast<Float32>(color.y);
      pixel[2] = static_cast<Float32>(color.z);
    }
    // A row is written only once complete, so a stop leaves whole rows.
    _pixels->SetPixelCnt(0, r, _width, row.data(), COLORMODE_RGBf);
  }
}
