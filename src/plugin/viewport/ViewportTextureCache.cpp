/*
 * Loads image files for the viewport and hands them out as shared bitmaps, plain or brought to a
 * requested size and profile. A request looks its key up in one map under the lock, and on a miss
 * reads the file, adapts the bitmap if asked and stores it. Scaled requests start from the file
 * again, so in-place conversion cannot alter a bitmap already handed out under the plain path.
 */
#include "plugin/viewport/ViewportTextureCache.h"

#include <vector>

#include "plugin/util/colour/ColorProfiles.h"

namespace {

// Bitmaps come from BaseBitmap::Alloc and have to go back through BaseBitmap::Free, so the shared
// pointer must not fall back on plain delete.
struct BitmapDeleter {
  void operator()(BaseBitmap* bitmap) const { BaseBitmap::Free(bitmap); }
};

ViewportTextureCache::Bitmap Own(BaseBitmap* bitmap) { return ViewportTextureCache::Bitmap(bitmap, BitmapDeleter()); }

struct ConverterDeleter {
  void operator()(ColorProfileConvert* converter) const { ColorProfileConvert::Free(converter); }
};

// Converts the pixels of any depth: 8-bit RGB and ARGB through the shared routine, the
// others (grey, 16-bit, float) row by row as float RGB, so that a bitmap marked linear
// afterwards holds linear values whatever its depth.
void ConvertToProfile(BaseBitmap* bitmap, const ColorProfile* source, const ColorProfile* target,
                      ColorProfileConvert* converter) {
  const COLORMODE mode = bitmap->GetColorMode();
  if (mode == COLORMODE_RGB || mode == COLORMODE_ARGB) {
    ConvertBitmapProfileInPlace(bitmap, source, target, converter);
    return;
  }
  if (!converter || !converter->PrepareTransform(COLORMODE_RGBf, source, COLORMODE_RGBf, target)) return;
  // Three floats per pixel, one row at a time: a bitmap 100 pixels wide needs 300 values, whatever
  // its height.
  std::vector<Float32> row(static_cast<size_t>(bitmap->GetBw()) * 3);
  for (Int32 y = 0; y < bitmap->GetBh(); ++y) {
    if (!bitmap->GetPixelCnt(0, y, bitmap->GetBw(), row.data(), COLORMODE_RGBf, converter)) return;
    bitmap->SetPixelCnt(0, y, bitmap->GetBw(), row.data(), COLORMODE_RGBf);
  }
}

}  // namespace

ViewportTextureCache::ViewportTextureCache() { _bitmaps.max_load_factor(1.0f); }

ViewportTextureCache::~ViewportTextureCache() { Clear(); }

ViewportTextureCache::Bitmap ViewportTextureCache::Load(const std::string& path) {
  Bitmap bitmap = Own(BaseBitmap::Alloc());
  if (!bitmap || bitmap->InitFromFile(Filename(String(path)), -1) != IMAGERESULT_OK) return nullptr;
  return bitmap;
}

std::string ViewportTextureCache::ScaledKey(const std::string& path, Int32 width, Int32 height, bool linear,
                                            bool nprop) {
  // For example "a.png" at 64 by 32, linear without nprop, becomes "a.png|64x32|linear".
  std::string key = path + "|" + std::to_string(width) + "x" + std::to_string(height);
  if (linear) key += "|linear";
  if (nprop) key += "|nprop";
  return key;
}

ViewportTextureCache::Bitmap ViewportTextureCache::GetBitmap(const std::string& path) {
  const std::lock_guard lock(_mutex);
  if (const auto found = _bitmaps.find(path); found != _bitmaps.end()) return found->second;
  Bitmap bitmap = Load(path);
  if (bitmap) _bitmaps.emplace(path, bitmap);
  return bitmap;
}

ViewportTextureCache::Bitmap ViewportTextureCache::GetScaledBitmap(const std::string& path, Int32 width, Int32 height,
                                                                   bool linear, bool nprop) {
  const std::string key = ScaledKey(path, width, height, linear, nprop);
  // The mutex is not recursive, so this method calls Load, which takes no lock; calling GetBitmap
  // from here would deadlock.
  const std::lock_guard lock(_mutex);
  if (const auto found = _bitmaps.find(key); found != _bitmaps.end()) return found->second;
  Bitmap bitmap = Load(path);
  if (!bitmap) return nullptr;
  if (bitmap->GetBw() != width || bitmap->GetBh() != height) {
    Bitmap scaled = Own(BaseBitmap::Alloc());
    // A zero or negative size that differs from the file's gives null, and nothing is cached.
    if (!scaled || width <= 0 || height <= 0 || scaled->Init(width, height, 24) != IMAGERESULT_OK) return nullptr;
    bitmap->ScaleIt(scaled.get(), 256, true, nprop);
    // The full-size original is released here; what follows works on the 24-bit copy.
    bitmap = std::move(scaled);
  }
  const ColorProfile* linearProfile = ColorProfile::GetDefaultLinearRGB();
  const ColorProfile* profile = bitmap->GetColorProfile();
  if (linear && profile != linearProfile) {
    const std::unique_ptr<ColorProfileConvert, ConverterDeleter> converter(ColorProfileConvert::Alloc());
    // A bitmap without a profile is taken as sRGB.
    ConvertToProfile(bitmap.get(), profile ? profile : ColorProfile::GetDefaultSRGB(), linearProfile, converter.get());
    bitmap->SetColorProfile(linearProfile);
  }
  _bitmaps.emplace(key, bitmap);
  return bitmap;
}

void ViewportTextureCache::Clear() {
  const std::lock_guard lock(_mutex);
  _bitmaps.clear();
}

size_t ViewportTextureCache::Size() const {
  const std::lock_guard lock(_mutex);
  return _bitmaps.size();
}

ViewportTextureCache& GetViewportTextureCache() {
  // Built on the first call; C++ makes that initialisation thread-safe.
  static ViewportTextureCache cache;
  return cache;
}
