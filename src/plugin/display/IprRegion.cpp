/*
 * Converts, edits and hit-tests a rectangle kept as fractions of the image, so it does not depend
 * on the size at which the image is drawn. ToPixels gives the pixel edges that HitTestRegionHandle
 * takes, and the handle found there is the mode that ApplyDrag expects. A drag may carry one edge
 * past its opposite; Order puts them right again.
 */
#include "plugin/display/IprRegion.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

void IprRegion::ToPixels(Int32 ox, Int32 oy, Int32 w, Int32 h, Int32& px0, Int32& px1, Int32& py0, Int32& py1) const {
  // Truncates toward zero: 0.2 to 0.8 of a width of 640 at ox = 10 gives 138 to 522.
  px0 = ox + static_cast<Int32>(x0 * static_cast<float>(w));
  px1 = ox + static_cast<Int32>(x1 * static_cast<float>(w));
  py0 = oy + static_cast<Int32>(y0 * static_cast<float>(h));
  py1 = oy + static_cast<Int32>(y1 * static_cast<float>(h));
}

namespace {

// Moves [a, b] by d without leaving [0, 1] or changing its length.
void MoveSpan(float& a, float& b, float d) {
  // The delta is subtracted, so a positive d moves toward 0. For [0.2, 0.8], d = 0.5 is cut to 0.2
  // and gives [0, 0.6]; d = -0.5 is cut to -0.2 and gives [0.4, 1].
  float e = d;
  if (a - d < 0.0f) e = a;
  if (b - e > 1.0f) e = b - 1.0f;
  a -= e;
  b -= e;
}

}  // namespace

void IprRegion::ApplyDrag(Int32 mode, float dx, float dy) {
  switch (mode) {
    case kIprRegionWhole:
      MoveSpan(x0, x1, dx);
      MoveSpan(y0, y1, dy);
      return;
    case kIprRegionTopLeft: x0 -= dx, y0 -= dy; break;
    case kIprRegionTopRight: x1 -= dx, y0 -= dy; break;
    case kIprRegionBottomLeft: x0 -= dx, y1 -= dy; break;
    case kIprRegionBottomRight: x1 -= dx, y1 -= dy; break;
    case kIprRegionLeft: x0 -= dx; break;
    case kIprRegionRight: x1 -= dx; break;
    case kIprRegionTop: y0 -= dy; break;
    case kIprRegionBottom: y1 -= dy; break;
    default: return;
  }
  // Clamps each edge by itself, so resizing stops at the image border. Edges that crossed stay
  // reversed here, which lets the same handle go on being dragged.
  for (float* v : {&x0, &x1, &y0, &y1}) *v = std::clamp(*v, 0.0f, 1.0f);
}

void IprRegion::Order() {
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
}

Int32 HitTestRegionHandle(Int32 x, Int32 y, Int32 mode, Int32 x0, Int32 x1, Int32 y0, Int32 y1) {
  const auto near = [&](Int32 px, Int32 py, Int32 t) { return std::abs(x - px) <= t && std::abs(y - py) <= t; };
  const Int32 mx = x0 + (x1 - x0) / 2;
  const Int32 my = y0 + (y1 - y0) / 2;
  // Corners come before edge midpoints, and both before the whole region, so on a tiny region
  // where the handles overlap the corner wins.
  if (near(x0, y0, 5)) return kIprRegionTopLeft;
  if (near(x1, y0, 5)) return kIprRegionTopRight;
  if (near(x0, y1, 5)) return kIprRegionBottomLeft;
  if (near(x1, y1, 5)) return kIprRegionBottomRight;
  if (near(x0, my, 5)) return kIprRegionLeft;
  if (near(x1, my, 5)) return kIprRegionRight;
  if (near(mx, y0, 5)) return kIprRegionTop;
  if (near(mx, y1, 5)) return kIprRegionBottom;
  // The area and the scene hook test handles near the centre.
  const bool whole = mode == kIprRegionHitInside ? x > x0 && x < x1 && y > y0 && y < y1 : near(mx, my, 15);
  return whole ? kIprRegionWhole : kIprRegionNoHandle;
}
