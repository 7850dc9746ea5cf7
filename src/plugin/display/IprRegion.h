// The interactive render's region: a rectangle in fractions of the image width and height
// that restricts the render, drawn and edited in the image area.
#pragma once
#include "c4d_types.h"

struct IprRegion {
  bool on = false;
  float x0 = 0.2f;
  float x1 = 0.8f;
  float y0 = 0.2f;
  float y1 = 0.8f;

  // The region in pixels of a w x h rectangle at (ox, oy).
  void ToPixels(Int32 ox, Int32 oy, Int32 w, Int32 h, Int32& px0, Int32& px1, Int32& py0, Int32& py1) const;
  // Moves the handle of a drag mode (1 the whole region, 2-5 the corners, 6-9 the edges) by
  // a drag delta (previous minus current pointer position) in fractions of the image.
  void ApplyDrag(Int32 mode, float dx, float dy);
  // Swaps x0/x1 and y0/y1 where they are reversed.
  void Order();
  bool operator==(const IprRegion&) const = default;
};

// The handle of a region under the point (x, y): 2 to 5 the corners (top left, top right,
// bottom left, bottom right) and 6 to 9 the edge midpoints (left, right, top, bottom)
// within 5 pixels; 1 the whole region (mode 2: the point strictly inside; other modes:
// within 15 pixels of the centre); else 0.
Int32 HitTestRegionHandle(Int32 x, Int32 y, Int32 mode, Int32 x0, Int32 x1, Int32 y0, Int32 y1);
