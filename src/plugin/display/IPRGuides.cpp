// Composition guides drawn over the image in its display rectangle, one-pixel lines in
// each guide's colour. L, T: the image's top-left area pixel; w, h: its displayed size;
// R, B: its last column and row.
#include <cmath>

#include "plugin/display/IPRImageArea.h"
#include "plugin/util/text/StringUtils.h"

namespace {

struct GuideFrame {
  Int32 L, T, w, h, R, B;
};

// The casts drop fractions: offset 10.7, width 1280 and zoom 0.5 give L = 10, w = 640 and R = 649.
// R and B lie inside the image, hence the - 1.
GuideFrame FrameOf(float offsetX, float offsetY, Int32 width, Int32 height, float zoom) {
  GuideFrame f;
  f.L = static_cast<Int32>(offsetX);
  f.T = static_cast<Int32>(offsetY);
  f.w = static_cast<Int32>(static_cast<float>(width) * zoom);
  f.h = static_cast<Int32>(static_cast<float>(height) * zoom);
  f.R = f.L + f.w - 1;
  f.B = f.T + f.h - 1;
  return f;
}

Int32 SmallPart(Int32 n) {
  Int32 small = 0, large = 0;
  GoldenSplit(n, small, large);
  return small;
}

}  // namespace

// Each guide's own flag decides here; guidesOn isn't looked at. Later guides are drawn over
// earlier ones.
void IPRImageArea::DrawGuides() {
  if (guides.safeFrameAOn) DrawSafeFrame(guides.safeFrameAColor, guides.safeFrameAScale);
  if (guides.safeFrameBOn) DrawSafeFrame(guides.safeFrameBColor, guides.safeFrameBScale);
  if (guides.gridOn) DrawGrid();
  if (guides.diagonalOn) DrawDiagonal();
  if (guides.slantsOn) DrawGoldenSlants();
  if (guides.sectionsOn) DrawGoldenSections();
  if (guides.spiralOn) DrawGoldenSpiral();
  if (guides.centerMarksOn) DrawCenterMarks();
}

namespace {
void Pen(GeUserArea* area, const IprGuideColor& c) {
  area->DrawSetPen(static_cast<Float32>(c.r), static_cast<Float32>(c.g), static_cast<Float32>(c.b));
}
}  // namespace

// Centres a frame of the scaled size: at w = 640 and scale 0.95, fw is 608 and the margin (640 -
// 608) / 2 = 16 pixels on the left.
void IPRImageArea::DrawSafeFrame(const IprGuideColor& colour, double scale) {
  Pen(this, colour);
  const GuideFrame f = FrameOf(offsetX_, offsetY_, imageWidth_, imageHeight_, zoomScaled_);
  const Int32 fw = static_cast<Int32>(f.w * scale);
  const Int32 fh = static_cast<Int32>(f.h * scale);
  const Int32 x = f.L + (f.w - fw) / 2;
  const Int32 y = f.T + (f.h - fh) / 2;
  DrawFrame(x, y, x + fw, y + fh);
}

void IPRImageArea::DrawGrid() {
  Pen(this, guides.gridColor);
  const Int32 n = guides.gridDivisions;
  // Fewer than two divisions have no inner line, and the return also keeps 0 from reaching the
  // divisions below.
  if (n < 2) return;
  const GuideFrame f = FrameOf(offsetX_, offsetY_, imageWidth_, imageHeight_, zoomScaled_);
  Int32 x = f.L;
  for (Int32 i = 1; i < n; ++i) {
    // The step is a whole number and the last cell takes the remainder: w = 640 with n = 3 gives
    // lines at 213 and 426 and a last cell of 214.
    x += f.w / n;
    DrawLine(x, f.T, x, f.T + f.h - 1);
  }
  Int32 y = f.T;
  for (Int32 j = 1; j < n; ++j) {
    y += f.h / n;
    DrawLine(f.L, y, f.L + f.w - 1, y);
  }
}

void IPRImageArea::DrawDiagonal() {
  Pen(this, guides.diagonalColor);
  const GuideFrame f = FrameOf(offsetX_, offsetY_, imageWidth_, imageHeight_, zoomScaled_);
  // With the flag set the line falls from top left to bottom right, otherwise from top right to
  // bottom left.
  if (guides.diagonalMirrored) DrawLine(f.L, f.T, f.R, f.B);
  else DrawLine(f.R, f.T, f.L, f.B);
}

// Draws two parallel lines between opposite edges. Mode 0 lets each run sideways by the small part
// s, mode 1 by the rest; flipped chooses the direction of the lean. With w = 100 and s = 38, X1 is
// L + 38 and X2 is L + 62, so the flipped mode 0 lines go from L to L + 38 and from L + 62 to R.
// Splitting the height does the same between the left and right edges.
void IPRImageArea::DrawGoldenSlants() {
  Pen(this, guides.slantsColor);
  const GuideFrame f = FrameOf(offsetX_, offsetY_, imageWidth_, imageHeight_, zoomScaled_);
  const Int32 mode = guides.slantsMode;
  const bool flipped = guides.slantsFlipped;
  if (mode != 0 && mode != 1) return;
  if (!guides.slantsSplitHeight) {
    const Int32 s = SmallPart(f.w);
    const Int32 X1 = f.L + s, X2 = f.L + (f.w - s);
    if (mode == 0 && flipped) DrawLine(f.L, f.T, X1, f.B), DrawLine(X2, f.T, f.R, f.B);
    else if (mode == 0) DrawLine(f.R, f.T, X2, f.B), DrawLine(X1, f.T, f.L, f.B);
    else if (flipped) DrawLine(f.L, f.T, X2, f.B), DrawLine(X1, f.T, f.R, f.B);
    else DrawLine(f.R, f.T, X1, f.B), DrawLine(X2, f.T, f.L, f.B);
  } else {
    const Int32 s = SmallPart(f.h);
    const Int32 Y1 = f.T + s, Y2 = f.T + (f.h - s);
    if (mode == 0 && flipped) DrawLine(f.L, f.T, f.R, Y1), DrawLine(f.L, Y2, f.R, f.B);
    else if (mode == 0) DrawLine(f.L, Y1, f.R, f.T), DrawLine(f.L, f.B, f.R, Y2);
    else if (flipped) DrawLine(f.L, f.T, f.R, Y2), DrawLine(f.L, Y1, f.R, f.B);
    else DrawLine(f.L, Y2, f.R, f.T), DrawLine(f.L, f.B, f.R, Y1);
  }
}

void IPRImageArea::DrawGoldenSections() {
  if (guides.sectionsLevels < 1) return;
  const GuideFrame f = FrameOf(offsetX_, offsetY_, imageWidth_, imageHeight_, zoomScaled_);
  IprGuideColor colour = guides.sectionsColor;
  Int32 fw = f.w, fh = f.h;
  Int32 xl = 0, xr = 0, yu = 0, yd = 0;
  for (Int32 k = 0; k < guides.sectionsLevels; ++k) {
    Pen(this, colour);
    Int32 sw = 0, lw = 0, sh = 0, lh = 0;
    GoldenSplit(fw, sw, lw);
    // The first level places the pair of lines; later levels move both outwards by the small part
    // of what is left.
    if (k == 0) xl = f.L + sw, xr = f.L + lw;
    else xl -= sw, xr += sw;
    if (guides.sectionsLeft) DrawLine(xl, f.T, xl, f.B);
    if (guides.sectionsRight) DrawLine(xr, f.T, xr, f.B);
    GoldenSplit(fh, sh, lh);
    if (k == 0) yu = f.T + sh, yd = f.T + lh;
    else yu -= sh, yd += sh;
    if (guides.sectionsUpper) DrawLine(f.L, yu, f.R, yu);
    if (guides.sectionsLower) DrawLine(f.L, yd, f.R, yd);
    // Each level is darker by a fifth, so the third has 0.8 * 0.8 = 0.64 of the set colour.
    colour = {colour.r * 0.8, colour.g * 0.8, colour.b * 0.8};
    // From here on fw is the distance from xl to the left edge. If 100 splits into 38 and 62, xl
    // is at 38 and fw is 38; if that splits into 15 and 23, xl moves to 23 and fw becomes 23. fh
    // follows yu in the same way.
    fw = k == 0 ? sw : fw - sw;
    fh = k == 0 ? sh : fh - sh;
  }
}

// Cuts a cell off the remaining rectangle at the left, bottom, right and top in turn, and draws a
// quarter arc in each. The ellipse is centred on a corner of the cell with the cell's width and
// height as radii.
void IPRImageArea::DrawGoldenSpiral() {
  Pen(this, guides.spiralColor);
  const GuideFrame f = FrameOf(offsetX_, offsetY_, imageWidth_, imageHeight_, zoomScaled_);
  Int32 left = f.L, top = f.T, right = f.R, bottom = f.B;
  const Int32 cx = f.L + f.w / 2;
  const Int32 cy = f.T + f.h / 2;
  for (Int32 i = 0; i < 12; ++i) {
    const Int32 W = right - left;
    const Int32 H = bottom - top;
    Int32 c0 = 0, c1 = 0, r0 = 0, r1 = 0, px = 0, py = 0;
    Int32 small = 0;
    switch (i % 4) {
      case 0:
        small = SmallPart(W);
        c0 = left, c1 = right - small, r0 = top, r1 = bottom, px = right - small, py = top;
        break;
      case 1:
        small = SmallPart(H);
        c0 = left, c1 = right, r0 = top + small, r1 = bottom, px = left, py = top + small;
        break;
      case 2:
        small = SmallPart(W);
        c0 = left + small, c1 = right, r0 = top, r1 = bottom, px = left + small, py = bottom;
        break;
      default:
        small = SmallPart(H);
        c0 = left, c1 = right, r0 = top, r1 = bottom - small, px = right, py = bottom - small;
        break;
    }
    // Leaves the loop, not a switch: once a cell is under a pixel wide or high, the spiral ends
    // before its twelfth step.
    if (c1 - c0 < 1 || r1 - r0 < 1) break;
    // The remaining rectangle shrinks before the flips below, so the next cells are still cut from
    // unmirrored coordinates.
    switch (i % 4) {
      case 0: left = right - small; break;
      case 1: bottom = top + small; break;
      case 2: right = left + small; break;
      default: top = bottom - small; break;
    }
    // Mirrored for drawing only.
    if (guides.spiralFlipX) {
      // Mirroring swaps the two edges, which keeps c0 below c1: around cx = 100, the cell 20 to 80
      // becomes 120 to 180.
      const Int32 a = 2 * cx - c1, b = 2 * cx - c0;
      c0 = a, c1 = b, px = 2 * cx - px;
    }
    if (guides.spiralFlipY) {
      const Int32 a = 2 * cy - r1, b = 2 * cy - r0;
      r0 = a, r1 = b, py = 2 * cy - py;
    }
    // Without the clip the whole ellipse would show instead of one quarter. The + 1 takes in the
    // cell's last column and row.
    SetClippingRegion(c0, r0, c1 - c0 + 1, r1 - r0 + 1);
    DrawEllipse(px, py, c1 - c0, r1 - r0, 1);
    ClearClippingRegion();
  }
}

void IPRImageArea::DrawCenterMarks() {
  Pen(this, guides.centerMarksColor);
  const GuideFrame f = FrameOf(offsetX_, offsetY_, imageWidth_, imageHeight_, zoomScaled_);
  const Int32 cx = f.L + f.w / 2;
  const Int32 cy = f.T + f.h / 2;
  // At size 1 the marks are 3 percent of the image: w = 640 gives a = 19. Both strokes of the
  // centre cross use a, so they are equally long whatever the image's proportions; b serves the
  // top and bottom ticks.
  const Int32 a = static_cast<Int32>(f.w * guides.centerMarksSize * 0.03);
  const Int32 b = static_cast<Int32>(f.h * guides.centerMarksSize * 0.03);
  DrawLine(cx - a / 2, cy, cx + a / 2, cy);
  DrawLine(cx, cy - a / 2, cx, cy + a / 2);
  DrawLine(f.L, cy, f.L + a, cy);
  DrawLine(f.L + f.w - a - 1, cy, f.L + f.w - 1, cy);
  DrawLine(cx, f.T, cx, f.T + b);
  DrawLine(cx, f.T + f.h - b - 1, cx, f.T + f.h - 1);
}
