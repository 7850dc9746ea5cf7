// Test-only controls of the host stand-in's user areas. Plug-in code never includes this
// header.
#pragma once
#pragma GCC visibility push(default)
#include <string>
#include <utility>
#include <vector>

#include "c4d_basecontainer.h"
#include "c4d_gui.h"

class BaseBitmap;

namespace hosttest {

// One recorded drawing call of a user area.
struct UserAreaDrawCall {
  enum class Kind { OffScreen, Rectangle, Bitmap, Line, Frame, Text, Opacity, Ellipse };
  Kind kind = Kind::Rectangle;
  Int32 pen = -1;  // colour id of the pen selected at the call; -1 for an RGB pen
  // OffScreen and Bitmap: the area rectangle (x, y, width, height);
  // Rectangle: the corners (x1, y1, x2, y2); Line: its ends (x1, y1, x2, y2).
  Int32 x = 0, y = 0, w = 0, h = 0;
  // Frame: its corners (x1, y1, x2, y2); Text: its place (x, y); Ellipse: the centre (x, y)
  // and the radii (w, h).
  // Bitmap: the source rectangle and the mode. Text: mode is the background colour id.
  // Ellipse: mode is the line width, the source rectangle the clipping region (0 without).
  Int32 sourceX = 0, sourceY = 0, sourceW = 0, sourceH = 0, mode = 0;
  const BaseBitmap* bitmap = nullptr;
  std::string text;
  Float opacity = 1.0;
};

// One scripted answer of GetInputState.
struct InputStateAnswer {
  Int32 value = 0;  // 1 while the button is down
  Int32 qualifier = 0;
  Int32 x = 0;
  Int32 y = 0;
};

// The pixel ratio GetPixelRatio answers (1 at first).
void SetUserAreaPixelRatio(GeUserArea& area, Float ratio);
// The place of the area's top-left corner in its dialog (Global2Local subtracts it).
void SetUserAreaOrigin(GeUserArea& area, Int32 x, Int32 y);
// Messages the area sent to its dialog, oldest first.
std::vector<BaseContainer> UserAreaParentMessages(const GeUserArea& area);
// The next mouse drag of the area: one MouseDrag step per delta (previous minus current
// pointer position), then it finishes, or with escape it is cancelled.
void ScriptMouseDrag(GeUserArea& area, std::vector<std::pair<Float, Float>> deltas, bool escape);
// Button, x and y of every MouseDragStart, three values per start.
std::vector<Int32> UserAreaDragStarts(const GeUserArea& area);
// Answers of GetInputState for a device's channel, one per call in order; after the last
// the button reads up at the last position.
void ScriptInputStates(Int32 device, Int32 channel, std::vector<InputStateAnswer> answers);
void ResetInputStates();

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
// Number of GeUserArea::LayoutChanged calls so far.
Int32 UserAreaLayoutChanges(const GeUserArea& area);
// The RGB colour (0..255) that a pen colour id paints.
void PenColor(Int32 colorId, Int32& red, Int32& green, Int32& blue);

}  // namespace hosttest
#pragma GCC visibility pop
