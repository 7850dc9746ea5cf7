#include "plugin/iprwindow/IprViewMath.h"

#include <algorithm>
#include <cmath>

float ClampIprZoom(float zoom) {
  if (!std::isfinite(zoom)) return 1.0f;
  // A fit of a large image into a small view rounds to 0 %, and the view divides image
  // coordinates by the zoom: it stays at 0.01 % at least. Above, the zoom is not limited.
  return std::max(zoom, kIprMinZoom);
}

float IprWheelZoom(float zoom, Int32 wheel) {
  if (wheel == 0) return zoom;
  const Int32 c = static_cast<Int32>(100.0f * ClampIprZoom(zoom) + 0.5f);
  Int32 next = c;
  if (wheel > 0) {
    if (c <= 0) {
      next = 1;
    } else {
      const Int32 s = c < 10 ? 1 : c < 100 ? 10 : c < 500 ? 25 : c < 1000 ? 50 : 100;
      next = c - c % s + s;
    }
  } else {
    if (c <= 1) return zoom;
    if (c <= 10) {
      next = c - 1;
    } else {
      const Int32 s = c <= 100 ? 10 : c <= 500 ? 25 : c <= 1000 ? 50 : 100;
      next = c % s == 0 ? c - s : c - c % s;
    }
  }
  return ClampIprZoom(static_cast<float>(next) * 0.01f);
}

namespace {

// A zoom in percent rounded to whole percent, as a factor (1 = 100 %), clamped.
float RoundPercent(float percent) {
  percent += 0.5f;
  // Beyond 2^23 a float holds no fraction to round away.
  const float rounded = std::fabs(percent) < 8388608.0f ? std::floor(percent) : percent;
  return ClampIprZoom(0.01f * rounded);
}

}  // namespace

float RoundIprZoomPercent(float factor) { return RoundPercent(100.0f * factor); }

bool FitIprZoom(float viewWidth, float viewHeight, Int32 imageWidth, Int32 imageHeight, float pixelRatio,
                float& zoom) {
  if (imageWidth <= 0 || imageHeight <= 0 || viewWidth <= 0.0f || viewHeight <= 0.0f) return false;
  const float ratio = pixelRatio > 0.0f ? pixelRatio : 1.0f;
  const float iw = static_cast<float>(imageWidth) / ratio;
  const float ih = static_cast<float>(imageHeight) / ratio;
  zoom = RoundIprZoomPercent(std::min(viewWidth / iw, viewHeight / ih));
  return true;
}

bool FitIprRegionZoom(Int32 frameWidth, Int32 frameHeight, float pixelRatio, Int32 regionWidth, Int32 regionHeight,
                      float& zoom) {
  const bool byHeight = regionWidth < regionHeight;
  const float t = kIprRegionFitShare * static_cast<float>(byHeight ? frameHeight : frameWidth);
  const Int32 d = byHeight ? regionHeight : regionWidth;
  if (d <= 0) return false;
  const float ratio = pixelRatio > 0.0f ? pixelRatio : 1.0f;
  const float f = static_cast<float>(static_cast<Int32>(ratio * t)) / static_cast<float>(d) * 100.0f;
  // Rounded as the percent it is: a trip through a factor could move 92.5 below the half.
  zoom = RoundPercent(f);
  return true;
}

IprRegionBorders IprRegionToBorders(const IprRegion& region, Int32 width, Int32 height) {
  Int32 x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  region.ToPixels(0, 0, width, height, x0, x1, y0, y1);
  return {x0, y0, width - x1, height - y1};
}

Int32 IprLockedHeight(Int32 width, float aspectRatio) {
  if (!(aspectRatio > 0.0f) || !std::isfinite(aspectRatio)) return width;
  return static_cast<Int32>(static_cast<float>(width) / aspectRatio);
}

Int32 IprLockedWidth(Int32 height, float aspectRatio) {
  if (!(aspectRatio > 0.0f) || !std::isfinite(aspectRatio)) return height;
  return static_cast<Int32>(static_cast<float>(height) * aspectRatio);
}
