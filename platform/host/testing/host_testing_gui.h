// Test-only controls of the host stand-in's user areas. Plug-in code never includes this
// header.
#pragma once
#include <vector>

#include "c4d_gui.h"

class BaseBitmap;

namespace hosttest {

// One recorded drawing call of a user area.
struct UserAreaDrawCall {
  enum class Kind { OffScreen, Rectangle, Bitmap, Line };
  Kind kind = Kind::Rectangle;
  Int32 pen = -1;  // colour id of the pen selected at the call; -1 for an RGB pen
  // OffScreen and Bitmap: the area rectangle (x, y, width, height);
  // Rectangle: the corners (x1, y1, x2, y2); Line: its ends (x1, y1, x2, y2).
  Int32 x = 0, y = 0, w = 0, h = 0;
  // Bitmap: the source rectangle and the mode.
  Int32 sourceX = 0, sourceY = 0, sourceW = 0, sourceH = 0, mode = 0;
  const BaseBitmap* bitmap = nullptr;
};

// Lays the area out at a size (its canvas is cleared) and calls Sized.
void LayoutUserArea(GeUserArea& area, Int32 width, Int32 height);
// Plays the host's redraw of a rectangle (x2, y2 exclusive): forgets the recorded calls
// and calls DrawMsg.
void RedrawUserArea(GeUserArea& area, Int32 x1, Int32 y1, Int32 x2, Int32 y2);
// The whole area redrawn.
void RedrawUserArea(GeUserArea& area);
std::vector<UserAreaDrawCall> UserAreaDrawCalls(const GeUserArea& area);
// A canvas pixel as 8-bit RGB.
void UserAreaPixel(const GeUserArea& area, Int32 x, Int32 y, Int32& red, Int32& green, Int32& blue);
// Number of redraw requests (GeUserArea::Redraw) so far.
Int32 UserAreaRedrawRequests(const GeUserArea& area);
// The RGB colour (0..255) that a pen colour id paints.
void PenColor(Int32 colorId, Int32& red, Int32& green, Int32& blue);

}  // namespace hosttest
