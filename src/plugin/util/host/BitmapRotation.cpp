/*
 * Makes a turned copy of a host bitmap, pixel by pixel. Both public functions share one helper and
 * differ only in the target coordinates; the source is only read.
 */
#include "plugin/util/host/BitmapRotation.h"

#include "c4d_bitmap.h"

namespace {

enum class Turn { Clockwise, CounterClockwise };

BaseBitmap* RotateBitmap(const BaseBitmap* source, Turn turn) {
  if (!source) return nullptr;
  const Int32 width = source->GetBw();
  const Int32 height = source->GetBh();
  BaseBitmap* rotated = BaseBitmap::Alloc();
  if (!rotated) return nullptr;
  if (rotated->Init(height, width, 24) != IMAGERESULT_OK) {
    // A bitmap without pixels (empty source) keeps its size of zero.
    if (width > 0 && height > 0) BaseBitmap::Free(rotated);
    // Free also clears the pointer it is given, so a failed Init for a source with pixels returns
    // null here.
    return rotated;
  }
  if (width <= 0 || height <= 0) return rotated;
  for (Int32 y = 0; y < height; ++y) {
    for (Int32 x = 0; x < width; ++x) {
      std::uint16_t r = 0, g = 0, b = 0;
      source->GetPixel(x, y, &r, &g, &b);
      // With a source 3 wide and 2 high, pixel (0, 0) lands on (1, 0) clockwise, the top right,
      // and on (0, 2) counter-clockwise, the bottom left.
      if (turn == Turn::Clockwise) rotated->SetPixel(height - 1 - y, x, r, g, b);
      else rotated->SetPixel(y, width - 1 - x, r, g, b);
    }
  }
  return rotated;
}

}  // namespace

BaseBitmap* RotateBitmapClockwise(const BaseBitmap* bitmap) { return RotateBitmap(bitmap, Turn::Clockwise); }

BaseBitmap* RotateBitmapCounterClockwise(const BaseBitmap* bitmap) {
  return RotateBitmap(bitmap, Turn::CounterClockwise);
}
