// The picture of a document's view as the screen shows it after its last redraw. The view
// draws what lies in its screen plane, the textured quads and lines a plug-in draws after
// BaseDraw::SetMatrix_Screen and its 2D lines, over the view's empty background (40, 40, 40);
// what is drawn in world space is recorded, not rasterised. Services of the host program;
// plug-ins never include this header.
#pragma once
#pragma GCC visibility push(default)
#include <cstdint>
#include <vector>

#include "c4d_types.h"

class BaseDraw;

namespace hostapp {

struct ViewPicture {
  Int32 width = 0, height = 0;  // the view's frame
  std::vector<std::uint8_t> rgb;  // rows from the top, three bytes a pixel
};

// The view's picture since its last redraw (empty when it was never redrawn).
ViewPicture ViewPictureOf(const BaseDraw* view);

}  // namespace hostapp
#pragma GCC visibility pop
