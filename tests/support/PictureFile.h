// Pictures the `host` program saved, read back through the host's bitmaps, and their pixels.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>

#include "c4d.h"

namespace testsupport {

struct BitmapFree {
  void operator()(BaseBitmap* bitmap) const { BaseBitmap::Free(bitmap); }
};
using Picture = std::unique_ptr<BaseBitmap, BitmapFree>;

// The picture in `file`, or null when it cannot be read.
inline Picture LoadPicture(const std::filesystem::path& file) {
  Picture image(BaseBitmap::Alloc());
  if (image->InitFromFile(Filename(String(file.string()))) != IMAGERESULT_OK) return nullptr;
  return image;
}

struct Rgb {
  int r = 0, g = 0, b = 0;
  int Sum() const { return r + g + b; }
};

inline Rgb PixelAt(const Picture& image, Int32 x, Int32 y) {
  std::uint16_t r = 0, g = 0, b = 0;
  image->GetPixel(x, y, &r, &g, &b);
  return {r, g, b};
}

}  // namespace testsupport
