/*
 * Keeps one bitmap and paints it stretched over the user area. SetImage and SetImageRegion write
 * new pixels into that bitmap, and DrawMsg reads them at the next redraw. These calls and
 * InitImage take the same mutex, so a redraw cannot meet a half-copied picture from them.
 */
#include "plugin/util/host/ImageArea.h"

#include <algorithm>
#include <vector>

namespace {
constexpr Int32 kDefaultImageSize = 90;

void FillBlack(BaseBitmap* bitmap) {
  for (Int32 y = 0; y < bitmap->GetBh(); ++y)
    for (Int32 x = 0; x < bitmap->GetBw(); ++x) bitmap->SetPixel(x, y, 0, 0, 0);
}
}  // namespace

// The lock member is already built when the body runs, as InitImage needs it. If Alloc fails the
// pointer stays null, which the methods using the bitmap check for.
ImageArea::ImageArea() : bitmap(BaseBitmap::Alloc()) { InitImage(kDefaultImageSize, kDefaultImageSize); }

ImageArea::~ImageArea() { BaseBitmap::Free(bitmap); }

Bool ImageArea::Init() { return true; }
Bool ImageArea::InitValues() { return true; }

Bool ImageArea::GetMinSize(Int32& width, Int32& height) {
  width = GetImageWidth();
  height = GetImageHeight();
  if (sizeLimit) {
    // Each side is capped by itself: a 200 x 50 picture asks for 90 x 50.
    width = std::min(width, kDefaultImageSize);
    height = std::min(height, kDefaultImageSize);
  }
  return true;
}

void ImageArea::Sized(Int32, Int32) {}

void ImageArea::DrawMsg(Int32 x1, Int32 y1, Int32 x2, Int32 y2, const BaseContainer&) {
  const std::lock_guard<std::mutex> guard(lock);
  const Int32 areaWidth = GetWidth();
  const Int32 areaHeight = GetHeight();
  // An area without size has nothing to show (and no scale to compute).
  if (bitmap && areaWidth > 0 && areaHeight > 0) {
    OffScreenOn(x1, y1, x2 - x1, y2 - y1);
    // Picture pixels per area pixel. A picture 90 wide in an area 180 wide gives 0.5, so redrawing
    // x from 60 to 120 reads 30 pixels starting at 30.
    const Float32 sx = static_cast<Float32>(bitmap->GetBw()) / static_cast<Float32>(areaWidth);
    const Float32 sy = static_cast<Float32>(bitmap->GetBh()) / static_cast<Float32>(areaHeight);
    DrawSetPen(COLOR_BG);
    DrawBitmap(bitmap, x1, y1, x2 - x1, y2 - y1, static_cast<Int32>(sx * x1), static_cast<Int32>(sy * y1),
               static_cast<Int32>(sx * (x2 - x1)), static_cast<Int32>(sy * (y2 - y1)), BMP_NORMALSCALED);
  } else {
    DrawSetPen(COLOR_BG);
    Draw(x1, y1, x2, y2);
  }
}

Int32 ImageArea::GetImageWidth() const { return bitmap ? bitmap->GetBw() : 0; }
Int32 ImageArea::GetImageHeight() const { return bitmap ? bitmap->GetBh() : 0; }
void ImageArea::SetSizeLimit(bool limit) { sizeLimit = limit; }
void ImageArea::SetNonProportional(bool value) { nonProportional = value; }

IMAGERESULT ImageArea::LoadImage(const Filename& file) {
  return bitmap ? bitmap->InitFromFile(file, -1) : IMAGERESULT_OUTOFMEMORY;
}

BaseBitmap* ImageArea::GetImage() const { return bitmap; }

void ImageArea::SetImage(const BaseBitmap* source) {
  if (!source || !bitmap) return;
  const std::lock_guard<std::mutex> guard(lock);
  TakeWhole(source);
}

void ImageArea::SetImageRegion(const BaseBitmap* source, Int32 x, Int32 y, Int32 width, Int32 height) {
  if (!source || !bitmap) return;
  const std::lock_guard<std::mutex> guard(lock);
  if (source->GetBw() != bitmap->GetBw() || source->GetBh() != bitmap->GetBh()) {
    TakeWhole(source);
    return;
  }
  // Clips the rectangle to the picture: x = -10 with width 30 leaves columns 0 to 19. A rectangle
  // wholly outside leaves nothing to copy.
  const Int32 left = std::max<Int32>(x, 0), right = std::min(x + width, source->GetBw());
  const Int32 top = std::max<Int32>(y, 0), bottom = std::min(y + height, source->GetBh());
  if (left >= right || top >= bottom) return;
  // One buffer of three floats per pixel serves all lines.
  std::vector<Float32> row(static_cast<size_t>(right - left) * 3);
  for (Int32 line = top; line < bottom; ++line) {
    source->GetPixelCnt(left, line, right - left, row.data(), COLORMODE_RGBf);
    bitmap->SetPixelCnt(left, line, right - left, row.data(), COLORMODE_RGBf);
  }
}

// The caller must already hold the lock; std::mutex is not recursive, so locking here again would
// be an error.
void ImageArea::TakeWhole(const BaseBitmap* source) {
  // The profile first: a copy of a picture of the same size brings the picture's own profile,
  // a scaled picture is shown as sRGB.
  bitmap->SetColorProfile(ColorProfile::GetDefaultSRGB());
  if (source->GetBw() == bitmap->GetBw() && source->GetBh() == bitmap->GetBh())
    source->CopyTo(bitmap);
  else
    source->ScaleIt(bitmap, 256, false, nonProportional);
}

void ImageArea::InitImage(Int32 width, Int32 height) {
  if (!bitmap) return;
  // SetImage may copy into the picture from another thread meanwhile.
  const std::lock_guard<std::mutex> guard(lock);
  bitmap->Init(width, height, 24);
  // Filled after Init, because the loops run over the bitmap's new size.
  FillBlack(bitmap);
}
