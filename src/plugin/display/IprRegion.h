// The interactive render's region: a rectangle in fractions of the image width and height
// that restricts the render, drawn and edited in the image area.
#pragma once
#include "c4d_types.h"

// The part of a region a drag moves (the drag modes) and a hit test finds.
enum IprRegionHandle : Int32 {
  kIprRegionNoHandle = 0,
  kIprRegionWhole = 1,
  kIprRegionTopLeft = 2,
  kIprRegionTopRight = 3,
  kIprRegionBottomLeft = 4,
  kIprRegionBottomRight = 5,
  kIprRegionLeft = 6,
  kIprRegionRight = 7,
  kIprRegionTop = 8,
  kIprRegionBottom = 9,
};

// How a hit test finds the whole region: near its centre, or anywhere strictly inside.
enum IprRegionHitMode : Int32 {
  kIprRegionHitNearCentre = 0,
  kIprRegionHitInside = 2,
};

struct IprRegion {
  bool on = false;
  float x0 = 0.2f;
  float x1 = 0.8f;
  float y0 = 0.2f;
  float y1 = 0.8f;

  // The region in pixels of a w x h rectangle at (ox, oy).
  void ToPixels(Int32 ox, Int32 oy, Int32 w, Int32 h, Int32& px0, Int32& px1, Int32& py0, Int32& py1) const;
  // Moves the handle of a drag mode (an IprRegionHandle) by a drag delta (previous minus
  // current pointer position) in fractions of the image.
  void ApplyDrag(Int32 mode, float dx, float dy);
  // Swaps x0/x1 and y0/y1 where they are reversed.
  void Order();
  bool operator==(const IprRegion&) const = default;
};

// The handle of a region under the point (x, y): a corner or an edge midpoint within 5
// pixels; else the whole region (kIprRegionHitInside: the point strictly inside; other
// modes: within 15 pixels of the centre); else kIprRegionNoHandle.
Int32 HitTestRegionHandle(Int32 x, Int32 y, Int32 mode, Int32 x0, Int32 x1, Int32 y0, Int32 y1);
