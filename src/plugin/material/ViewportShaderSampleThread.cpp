/*
 * Samples a shader over a band of bitmap rows on a worker thread, turning each colour into three
 * bytes and writing a whole row at a time. The coordinates come from the full bitmap size, not the
 * band, so neighbouring bands join without a seam.
 */
#include "plugin/material/ViewportShaderSampleThread.h"

#include <cmath>
#include <vector>

#include "plugin/viewport/HostShaderSampling.h"

ViewportShaderSampleThread::ViewportShaderSampleThread(BaseShader* shader, BaseBitmap* bitmap, Int32 firstRow,
                                                       Int32 endRow, Int32 width, Int32 height)
    : _shader(shader), _bitmap(bitmap), _firstRow(firstRow), _endRow(endRow), _width(width), _height(height) {}

// Main reads the members: the thread ends before they go.
ViewportShaderSampleThread::~ViewportShaderSampleThread() { End(true); }

// With n = 5, pixel 1 gives 0.25. The test for n also avoids a division by zero.
Float ViewportShaderSampleThread::PixelCoordinate(Int32 i, Int32 n) {
  return n > 1 ? static_cast<Float>(i) / static_cast<Float>(n - 1) : 0.5;
}

UChar ViewportShaderSampleThread::ComponentToByte(Float value) {
  // Written as a negated comparison so that NaN, which fails every ordered comparison, ends here
  // too.
  if (!(value >= 0.0)) return 0;
  if (value > 1.0) return 255;
  return static_cast<UChar>(value * 255.0);
}

void ViewportShaderSampleThread::Main() {
  // A negative width would turn into a huge buffer size below.
  if (!_shader || !_bitmap || _width <= 0) return;
  std::vector<UChar> row(static_cast<size_t>(_width) * 3);
  for (Int32 y = _firstRow; y < _endRow; ++y) {
    const Float v = PixelCoordinate(y, _height);
    for (Int32 x = 0; x < _width; ++x) {
      const Vector colour = SampleHostShader(_shader, PixelCoordinate(x, _width), v);
      UChar* pixel = row.data() + static_cast<size_t>(x) * 3;
      pixel[0] = ComponentToByte(colour.x);
      pixel[1] = ComponentToByte(colour.y);
      pixel[2] = ComponentToByte(colour.z);
    }
    _bitmap->SetPixelCnt(0, y, _width, row.data(), 3, COLORMODE_RGB, 0);
  }
}
