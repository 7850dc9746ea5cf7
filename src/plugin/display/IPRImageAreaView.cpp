// The image area's view: geometry (zoom, pan, clamping), coordinates, the IPR region and
// its mouse editing, the drawing of the image, buckets, render region, region, navigator,
// and the drawing into a host view.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <shared_mutex>

#include "c4d_basecontainer.h"
#include "c4d_basedraw.h"
#include "c4d_bitmap.h"
#include "c4d_general.h"
#include "c4d_string.h"
#include "plugin/display/C4DDisplayDriver.h"
#include "plugin/display/DisplayDriverData.h"
#include "plugin/display/IPRDisplaySync.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/display/RenderContext.h"

namespace {

// The smallest zoom of a drag (0.01 %): a factor of 0 or less has no size to draw.
constexpr float kMinZoom = 0.0001f;

// Image longer than the area: the offset is held between area - displayed - 2 and 2, so a gap of
// at most 2 pixels opens at either end. With 1000 displayed in 600, an offset of 50 becomes 2 and
// -500 becomes -402. Image that fits: the offset passed in is ignored and the image is centred,
// 400 in 600 giving 100.
float ClampAxis(float offset, Int32 displayed, Int32 area) {
  if (displayed > area) return std::max(std::min(offset, 2.0f), static_cast<float>(area - displayed - 2));
  return static_cast<float>(area - displayed) * 0.5f;
}

}  // namespace

// ---- geometry -----------------------------------------------------------------------------

void IPRImageArea::ClampX() {
  // Reads zoomScaled_ and the image size, so callers that change either must do so before
  // clamping. With clamping off the offset stays as it was set.
  if (clampToView_)
    offsetX_ = ClampAxis(offsetX_, static_cast<Int32>(static_cast<float>(imageWidth_) * zoomScaled_), GetWidth());
}

void IPRImageArea::ClampY() {
  if (clampToView_)
    offsetY_ = ClampAxis(offsetY_, static_cast<Int32>(static_cast<float>(imageHeight_) * zoomScaled_), GetHeight());
}

// Keeps the image point under (x, y) in place by scaling its distance to the image corner. With x
// = 300, offset 100 and the zoom going from 1 to 2, the new offset is 300 - 2 * 200 = -100, and
// the point 200 pixels into the image, now 400, is still at 300.
void IPRImageArea::SetZoom(Int32 x, Int32 y, float newZoom) {
  // Both values must be -1 to mean the centre; a single -1 is an ordinary coordinate.
  if (x == -1 && y == -1) {
    x = GetWidth() / 2;
    y = GetHeight() / 2;
  }
  // Taken before zoom_ is overwritten. An old zoom of 0 gives no ratio, so 1 leaves the offsets
  // alone.
  const float ratio = zoom_ > 0.0f ? newZoom / zoom_ : 1.0f;
  zoom_ = newZoom;
  const Float pixelRatio = GetPixelRatio();
  // zoom_ counts device pixels per image pixel and zoomScaled_ the area's own units: at a pixel
  // ratio of 2, a zoom of 1 is drawn at 0.5. It has to be set before the clamps, which measure the
  // image with it.
  zoomScaled_ = pixelRatio > 0.0 ? static_cast<float>(newZoom / pixelRatio) : newZoom;
  offsetX_ = static_cast<float>(x) - ratio * (static_cast<float>(x) - offsetX_);
  ClampX();
  offsetY_ = static_cast<float>(y) - ratio * (static_cast<float>(y) - offsetY_);
  ClampY();
  Redraw(true);
}

// Applies only the offset part of a scale change about (cx, cy). The caller has already changed
// the size or zoom that the clamps read, and redraws afterwards.
void IPRImageArea::ScaleOffsets(float cx, float cy, float sx, float sy) {
  offsetX_ = cx - sx * (cx - offsetX_);
  ClampX();
  offsetY_ = cy - sy * (cy - offsetY_);
  ClampY();
}

// Halves the image size as an integer, like the first placement in AdaptGeometry: 1921 pixels at
// scale 0.5 in an area of 800 give 400 - 960 * 0.5 = -80. Does not redraw.
void IPRImageArea::CenterImage() {
  offsetX_ = static_cast<float>(GetWidth()) * 0.5f - static_cast<float>(imageWidth_ / 2) * zoomScaled_;
  ClampX();
  offsetY_ = static_cast<float>(GetHeight()) * 0.5f - static_cast<float>(imageHeight_ / 2) * zoomScaled_;
  ClampY();
}

// Puts the top-left corner of pixel (ix, iy) at the area's centre: pixel 100 at scale 2 in an area
// of 800 gives an offset of 400 - 200 = 200. Clamping can then move it away from the centre.
void IPRImageArea::CenterOn(Int32 ix, Int32 iy) {
  offsetX_ = static_cast<float>(GetWidth()) * 0.5f - static_cast<float>(ix) * zoomScaled_;
  ClampX();
  offsetY_ = static_cast<float>(GetHeight()) * 0.5f - static_cast<float>(iy) * zoomScaled_;
  ClampY();
}

void IPRImageArea::SetOffsetX(float value) {
  offsetX_ = value;
  ClampX();
}

void IPRImageArea::SetOffsetY(float value) {
  offsetY_ = value;
  ClampY();
}

// Turning clamping on corrects the current offsets at once; turning it off leaves them where they
// are, since both clamps then do nothing.
void IPRImageArea::SetClampToView(bool on) {
  clampToView_ = on;
  ClampX();
  ClampY();
}

// Expects the image size members to hold the new size already, with the old one passed in. The
// first call, or the first after RequestRecenter, centres the image. Later calls keep the same
// relative point at the area's centre: from 1000 to 2000 pixels wide, an offset of -100 in an area
// of 800 becomes 400 - 2 * 500 = -600.
void IPRImageArea::AdaptGeometry(Int32 oldWidth, Int32 oldHeight) {
  if (!sizeInitialised_) {
    CenterOn(imageWidth_ / 2, imageHeight_ / 2);
    sizeInitialised_ = true;
  } else if (oldWidth > 0 && oldHeight > 0) {
    ScaleOffsets(static_cast<float>(GetWidth() / 2), static_cast<float>(GetHeight() / 2),
                 static_cast<float>(imageWidth_) / static_cast<float>(oldWidth),
                 static_cast<float>(imageHeight_) / static_cast<float>(oldHeight));
  }
  Redraw(true);
}

// Half of the area's growth goes to each side, so what was in the middle stays there: from 600 to
// 800 wide, the offset gains 100. The first call has no earlier size to compare with and only
// records the current one.
void IPRImageArea::Sized(Int32 width, Int32 height) {
  needsRedraw_ = true;
  if (lastAreaWidth_ > 0 && lastAreaHeight_ > 0) {
    offsetX_ += static_cast<float>(width - lastAreaWidth_) * 0.5f;
    ClampX();
    offsetY_ += static_cast<float>(height - lastAreaHeight_) * 0.5f;
    ClampY();
  }
  // Stored last, because the shifts above need the previous size.
  lastAreaWidth_ = width;
  lastAreaHeight_ = height;
}

// ---- coordinates --------------------------------------------------------------------------

void IPRImageArea::DialogToArea(Int32& x, Int32& y) {
  // Each coordinate is filled in separately, so one may be given and the other taken from the
  // mouse. If the host returns no mouse state, the -1 is converted like any other value.
  if (x == -1 || y == -1) {
    BaseContainer state;
    if (GetInputState(BFM_INPUT_MOUSE, BFM_INPUT_MOUSELEFT, state)) {
      if (x == -1) x = state.GetInt32(BFM_INPUT_X);
      if (y == -1) y = state.GetInt32(BFM_INPUT_Y);
    }
  }
  // Converts in place, so callers must pass dialog coordinates; a point that is already local
  // would be shifted twice.
  Global2Local(&x, &y);
}

// The result is not limited to the image, so callers check the range themselves. Unscaled results
// are display pixels from the image's corner, the unit in which DragRegion measures.
void IPRImageArea::ScreenToImage(Int32& ix, Int32& iy, Int32 sx, Int32 sy, bool unscaled) {
  DialogToArea(sx, sy);
  ix = sx - static_cast<Int32>(offsetX_);
  iy = sy - static_cast<Int32>(offsetY_);
  if (!unscaled && zoomScaled_ > 0.0f) {
    // Rounded down, not toward zero: truncated, a point just left of or above a magnified
    // image maps to pixel 0 and reads as inside it.
    ix = static_cast<Int32>(std::floor(static_cast<float>(ix) / zoomScaled_));
    // With an offset of 10 and a scale of 4, the local point 9 gives -1 / 4 = -0.25, which rounds
    // down to -1, outside the image.
    iy = static_cast<Int32>(std::floor(static_cast<float>(iy) / zoomScaled_));
  }
}

bool IPRImageArea::IsInsideImage(Int32 sx, Int32 sy) {
  Int32 ix = 0, iy = 0;
  ScreenToImage(ix, iy, sx, sy, false);
  return ix >= 0 && ix < imageWidth_ && iy >= 0 && iy < imageHeight_;
}

// Turns the point into a fraction of the displayed image and applies that to the view's frame.
// With an area of 800 and 400 displayed, the margin is 200, so local x = 300 is 0.25 and lands at
// 250 in a frame from 0 to 1000. Points beyond the image map beyond the frame. Without a view or a
// displayed size the result is (0, 0).
void IPRImageArea::MapToViewFrame(Int32 sx, Int32 sy, BaseDraw* view, Int32& vx, Int32& vy) {
  vx = vy = 0;
  if (!view) return;
  DialogToArea(sx, sy);
  const float shownWidth = static_cast<float>(imageWidth_) * zoomScaled_;
  const float shownHeight = static_cast<float>(imageHeight_) * zoomScaled_;
  float marginX = (static_cast<float>(GetWidth()) - shownWidth) * 0.5f;
  float marginY = (static_cast<float>(GetHeight()) - shownHeight) * 0.5f;
  // The margins stand for a centred image and do not use the offsets. An image more than 2 pixels
  // larger than the area would give a margin below -1, and 0 is used instead.
  if (marginX < -1.0f) marginX = 0.0f;
  if (marginY < -1.0f) marginY = 0.0f;
  Int32 left = 0, top = 0, right = 0, bottom = 0;
  view->GetFrame(&left, &top, &right, &bottom);
  if (shownWidth <= 0.0f || shownHeight <= 0.0f) return;
  vx = left + static_cast<Int32>((static_cast<float>(sx) - marginX) / shownWidth * static_cast<float>(right - left));
  vy = top + static_cast<Int32>((static_cast<float>(sy) - marginY) / shownHeight * static_cast<float>(bottom - top));
}

// ---- region -------------------------------------------------------------------------------

void IPRImageArea::RedrawAfterDrag() {
  // In viewport mode DrawMsg paints only a background, so the host view has to be redrawn for the
  // change to show.
  if (viewportMode) DrawViews(kViewportRedrawFlags);
  else Redraw(false);
}

void IPRImageArea::PostRegionChanged() {
  // The window reads the region record when the event arrives on the main thread.
  SpecialEventAdd(kIprWindowId, static_cast<UInt64>(kIprEventRegionChanged), reinterpret_cast<UInt64>(&region));
}

// Blocks until the mouse drag ends. The region is edited in place and redrawn at each move, so the
// user sees it live; the window is told only once, at the end, and only if the drag was not
// cancelled.
void IPRImageArea::DragRegion(Int32 mode, Int32 x, Int32 y, Int32 channel, bool editExisting, BaseDraw* view) {
  dragMode_ = mode;
  // Copied before the first edit, including the on flag, so Escape also takes back a region that
  // this drag switched on.
  const IprRegion saved = region;
  float refWidth = static_cast<float>(imageWidth_) * zoomScaled_;
  float refHeight = static_cast<float>(imageHeight_) * zoomScaled_;
  // Mouse moves are turned into fractions of whatever the region is drawn over: the displayed
  // image, or the frame of the host view.
  if (view) {
    Int32 left = 0, top = 0, right = 0, bottom = 0;
    view->GetFrame(&left, &top, &right, &bottom);
    refWidth = static_cast<float>(right - left);
    refHeight = static_cast<float>(bottom - top);
  }
  // An image or frame of no size gives the drag no scale (the moves divide by it).
  if (refWidth <= 0.0f || refHeight <= 0.0f) {
    // Leaving before MouseDragStart means there is no drag to end, but the mode set above must
    // still be cleared.
    dragMode_ = kIprRegionNoHandle;
    return;
  }
  MouseDragStart(channel, static_cast<Float>(x), static_cast<Float>(y), 0);
  // With a view, the drag goes through the handle path even when editExisting is false.
  const bool newRegion = !editExisting && !view;
  if (newRegion) {
    region.on = true;
    Int32 ix = 0, iy = 0;
    // Display pixels are needed because refWidth is the displayed width. For 1000 pixels at scale
    // 0.5, refWidth is 500; a click 125 pixels from the left edge gives x0 = 0.25 and x1 = 0.25 +
    // 5 / 500 = 0.26.
    ScreenToImage(ix, iy, x, y, true);
    region.x0 = std::clamp(static_cast<float>(ix) / refWidth, 0.0f, 1.0f);
    region.x1 = std::clamp(region.x0 + 5.0f / refWidth, 0.0f, 1.0f);
    region.y0 = std::clamp(static_cast<float>(iy) / refHeight, 0.0f, 1.0f);
    region.y1 = std::clamp(region.y0 + 5.0f / refHeight, 0.0f, 1.0f);
  }
  Float dx = 0.0, dy = 0.0;
  // dx and dy are moves since the previous call, so they accumulate in the region. A new region
  // subtracts them from its far corner: dx = -10 over 500 moves x1 from 0.26 to 0.28.
  while (MouseDrag(&dx, &dy, nullptr) == MOUSEDRAGRESULT_CONTINUE) {
    const float nx = static_cast<float>(dx) / refWidth;
    const float ny = static_cast<float>(dy) / refHeight;
    if (newRegion) {
      region.x0 = std::clamp(region.x0, 0.0f, 1.0f);
      region.y0 = std::clamp(region.y0, 0.0f, 1.0f);
      region.x1 = std::clamp(region.x1 - nx, 0.0f, 1.0f);
      region.y1 = std::clamp(region.y1 - ny, 0.0f, 1.0f);
    } else {
      region.ApplyDrag(dragMode_, nx, ny);
    }
    RedrawAfterDrag();
  }
  // Drawing to the left or upward takes x1 below x0 or y1 below y0 inside the loop. The edges are
  // put in order only here, before the region is posted.
  region.Order();
  // MouseDragEnd both closes the drag and reports how it ended, so it must run once for each
  // MouseDragStart.
  if (MouseDragEnd() == MOUSEDRAGRESULT_ESCAPE) region = saved;
  else PostRegionChanged();
  dragMode_ = kIprRegionNoHandle;
  RedrawAfterDrag();
}

// Compares the mouse with the rectangle stored by the last drawing, widened by 4 pixels so that
// the handles on its edges count as inside.
void IPRImageArea::UpdateRegionHover() {
  if (!region.on) return;
  Int32 x = -1, y = -1;
  DialogToArea(x, y);
  const bool inside = regionScreen.x0 - 4 <= x && x <= regionScreen.x1 + 4 && regionScreen.y0 - 4 <= y &&
                      y <= regionScreen.y1 + 4;
  // Redraws only when a flag changes, as cursor queries arrive continually. The second branch
  // brings the label back in step when only it differs.
  if (regionHoverHandles != inside) {
    regionHoverHandles = regionHoverLabel = inside;
    Redraw(false);
  } else if (regionHoverLabel != inside) {
    regionHoverLabel = inside;
    Redraw(false);
  }
}

void IPRImageArea::UpdateViewportHover(Int32 x, Int32 y) {
  if (!region.on) return;
  // The strict comparisons with 5 amount to 4 whole pixels of tolerance: for a left edge at 100, x
  // = 96 is inside and 95 is not.
  const bool inside = regionViewport.x0 - 5 < x && x < regionViewport.x1 + 5 && regionViewport.y0 - 5 < y &&
                      y < regionViewport.y1 + 5;
  if (regionHoverHandles != inside || regionHoverLabel != inside) {
    regionHoverHandles = regionHoverLabel = inside;
    DrawViews(kViewportRedrawFlags);
  }
}

// ---- refresh ------------------------------------------------------------------------------

void IPRImageArea::Refresh() {
  if (viewportMode) DrawViews(kViewportRedrawFlags);
  else Redraw(false);
}

void IPRImageArea::RequestRedraw() {
  // The display sync goes first. The flag is read afterwards, so if a drawing has cleared it by
  // then no second redraw is made.
  if (IPRDisplaySync* sync = RenderContext::GetSharedDisplayData()->ReadDisplaySync()) sync->RedrawNow();
  if (needsRedraw_) Redraw(false);
}

BaseBitmap* IPRImageArea::GetDisplayBitmap() const {
  // The filtered copy takes precedence over showAlpha. The area keeps ownership of the returned
  // bitmap; both drawing methods hold areaLock_ for as long as they use it.
  if (filtered_) return filtered_.get();
  if (showAlpha && viewBitmap_) {
    if (BaseBitmap* alpha = viewBitmap_->GetInternalChannel()) return alpha;
  }
  return viewBitmap_.get();
}

// ---- drawing ------------------------------------------------------------------------------

void IPRImageArea::DrawMsg(Int32 x1, Int32 y1, Int32 x2, Int32 y2, const BaseContainer&) {
  // Returns before needsRedraw_ is cleared and before the drawn rectangles are touched, so both
  // keep their earlier state in viewport mode.
  if (viewportMode) {
    DrawSetPen(COLOR_BG_VIEWPORT);
    DrawRectangle(x1, y1, x2, y2);
    return;
  }
  // Reset first, so a drawing that misses the image does not leave the rectangles of an earlier
  // one behind.
  drawnScreenRect_ = IprDrawnRect{};
  drawnImageRect_ = IprDrawnRect{};
  if (current_.load()) {
    // The flush reads the float view across buckets the render threads may be copying.
    const std::unique_lock write(RenderContext::GetSharedDisplayData()->displayStateLock);
    // Taking the rectangle also empties it, so only what changed since the last flush is
    // converted. The write lock ends with this block, letting bucket copies continue while the
    // area is painted.
    const PixelRect rect = view_.TakeDirtyRect();
    if (!rect.IsEmpty()) FlushViewToBitmap(rect.x0, rect.y0, rect.x1, rect.y1);
  }
  // Copied before areaLock_ is taken, because the render region's lock must not be nested with
  // others.
  const IprRenderRegion renderRegion = GetRenderRegion();
  // Held to the end of the method, so the bitmap chosen below stays valid while it is drawn.
  const std::lock_guard guard(areaLock_);
  OffScreenOn(x1, y1, x2 - x1 + 1, y2 - y1 + 1);
  DrawSetPen(COLOR_BG);
  DrawRectangle(x1, y1, x2, y2);
  // The scale is a divisor below, so 0 is replaced by 1.
  const float zoom = zoomScaled_ > 0.0f ? zoomScaled_ : 1.0f;
  const Int32 w = static_cast<Int32>(static_cast<float>(imageWidth_) * zoom);
  const Int32 h = static_cast<Int32>(static_cast<float>(imageHeight_) * zoom);
  const Int32 ox = static_cast<Int32>(offsetX_);
  const Int32 oy = static_cast<Int32>(offsetY_);
  // Inclusive bounds: a redraw of one column or row of the image is drawn too; one that misses
  // the image is not.
  const bool meets = w > 0 && h > 0 && x2 >= ox && x1 <= ox + w - 1 && y2 >= oy && y1 <= oy + h - 1;
  // The test above also guarantees w and h of at least 1, which std::clamp needs: its lower bound
  // may not exceed its upper one.
  if (meets && x2 >= x1 && y2 >= y1) {
    IprDrawnRect screen;
    screen.x0 = std::clamp(x1, ox, ox + w - 1);
    screen.y0 = std::clamp(y1, oy, oy + h - 1);
    screen.x1 = std::clamp(x2, ox, ox + w - 1);
    screen.y1 = std::clamp(y2, oy, oy + h - 1);
    drawnScreenRect_ = screen;
    IprDrawnRect image;
    // Converts the clipped rectangle back to image pixels. At scale 4 with ox = 10, screen columns
    // 30 to 49 start at image pixel 20 / 4 = 5 and cover 20 / 4 = 5 pixels, so image.x1 is 9.
    image.x0 = static_cast<Int32>(static_cast<float>(screen.x0 - ox) / zoom);
    image.y0 = static_cast<Int32>(static_cast<float>(screen.y0 - oy) / zoom);
    // At least the one image pixel under a narrow redraw of a magnified image.
    const Int32 sourceW = std::max(static_cast<Int32>(static_cast<float>(screen.x1 - screen.x0 + 1) / zoom), 1);
    const Int32 sourceH = std::max(static_cast<Int32>(static_cast<float>(screen.y1 - screen.y0 + 1) / zoom), 1);
    image.x1 = image.x0 + sourceW - 1;
    image.y1 = image.y0 + sourceH - 1;
    drawnImageRect_ = image;
    BaseBitmap* bitmap = GetDisplayBitmap();
    if (bitmap && bitmap->GetBw() > 0) {
      DrawBitmap(bitmap, screen.x0, screen.y0, screen.x1 - screen.x0 + 1, screen.y1 - screen.y0 + 1, image.x0,
                 image.y0, sourceW, sourceH, BMP_NORMALSCALED);
    } else {
      // Until there is a bitmap with a size, the image's place is painted black.
      DrawSetPen(0.0f, 0.0f, 0.0f);
      DrawRectangle(screen.x0, screen.y0, screen.x1, screen.y1);
    }
  }
  needsRedraw_ = false;
  {
    // Nested inside areaLock_, which follows the lock order; render threads that insert or erase
    // buckets wait only while the marks are drawn.
    const std::lock_guard buckets(bucketLock_);
    const double markColour[3] = {250.0 / 255.0, 250.0 / 255.0, 250.0 / 255.0};
    for (const auto& [origin, size] : bucketMap_)
      DrawBucketMarksInArea(this, size.first, size.second, origin.first, origin.second, markColour, zoom, ox, oy);
  }
  if (renderRegion.on) {
    const Int32 rx0 = ox + static_cast<Int32>(renderRegion.x0 * static_cast<float>(w));
    const Int32 ry0 = oy + static_cast<Int32>(renderRegion.y0 * static_cast<float>(h));
    const Int32 rx1 = ox + static_cast<Int32>(renderRegion.x1 * static_cast<float>(w));
    const Int32 ry1 = oy + static_cast<Int32>(renderRegion.y1 * static_cast<float>(h));
    DrawSetPen(80.0f / 255.0f, 1.0f, 80.0f / 255.0f);
    DrawLine(rx0, ry0, rx1, ry0);
    DrawLine(rx1, ry0, rx1, ry1);
    DrawLine(rx1, ry1, rx0, ry1);
    DrawLine(rx0, ry1, rx0, ry0);
  }
  if (guides.guidesOn) DrawGuides();
  if (regionEditable && region.on) {
    // Stored as well as drawn: the hover test and the handle hit test in InputEvent work on this
    // rectangle, so they match what the user last saw.
    regionScreen.x0 = ox + static_cast<Int32>(static_cast<float>(w) * region.x0);
    regionScreen.x1 = ox + static_cast<Int32>(static_cast<float>(w) * region.x1);
    regionScreen.y0 = oy + static_cast<Int32>(static_cast<float>(h) * region.y0);
    regionScreen.y1 = oy + static_cast<Int32>(static_cast<float>(h) * region.y1);
    DrawSetPen(1.0f, 0.0f, 0.0f);
    DrawLine(regionScreen.x0, regionScreen.y0, regionScreen.x1, regionScreen.y0);
    DrawLine(regionScreen.x1, regionScreen.y0, regionScreen.x1, regionScreen.y1);
    DrawLine(regionScreen.x1, regionScreen.y1, regionScreen.x0, regionScreen.y1);
    DrawLine(regionScreen.x0, regionScreen.y1, regionScreen.x0, regionScreen.y0);
    if (regionHoverHandles)
      DrawRegionHandles(regionScreen.x0, regionScreen.x1, regionScreen.y0, regionScreen.y1, nullptr);
    if (regionHoverLabel) {
      // The label counts inclusive image pixels, independent of the zoom. In an image 1000 wide,
      // 0.25 to 0.5 becomes 249 to 499, a width of 499 - 249 + 1 = 251.
      const Int32 X0 = static_cast<Int32>(region.x0 * static_cast<float>(imageWidth_ - 1));
      const Int32 Y0 = static_cast<Int32>(region.y0 * static_cast<float>(imageHeight_ - 1));
      const Int32 X1 = static_cast<Int32>(region.x1 * static_cast<float>(imageWidth_ - 1));
      const Int32 Y1 = static_cast<Int32>(region.y1 * static_cast<float>(imageHeight_ - 1));
      char label[64];
      std::snprintf(label, sizeof label, "%d,%d - %d,%d | %d x %d", X0, Y0, X1, Y1, X1 - X0 + 1, Y1 - Y0 + 1);
      // Centred over the image group of the window, 8 pixels below its top.
      Int32 groupWidth = 0, groupTop = 0;
      // Without the callback both values stay 0. They are dialog coordinates, hence the conversion
      // to local ones before the text is drawn.
      if (imageGroupFrame) imageGroupFrame(groupWidth, groupTop);
      Int32 lx = (groupWidth - 138) / 2;
      Int32 ly = groupTop + 8;
      Global2Local(&lx, &ly);
      DrawSetTextCol(1.0f, 0.0f, 0.0f, COLOR_TEXTFOCUS_BG);
      DrawText(String(label), lx, ly);
    }
  }
  // The navigator appears as soon as any side of the image lies outside the area.
  if (ox < 0 || oy < 0 || ox + w > GetWidth() || oy + h > GetHeight()) DrawNavigator(ox, oy, w, h);
}

// Shrinks the smallest rectangle holding both area and image into 80 x 48 pixels inside a 100 x 60
// panel at the bottom right. For an area 800 wide and an image 1600 wide at ox = -200, the extent
// is 1600 and sx is 0.05: the area's frame starts 10 pixels in and is 40 wide, the image's starts
// at 0 and is 80 wide. The two axes scale separately, so proportions are not kept.
void IPRImageArea::DrawNavigator(Int32 ox, Int32 oy, Int32 w, Int32 h) {
  const Int32 areaWidth = GetWidth();
  const Int32 areaHeight = GetHeight();
  DrawSetOpacity(0.5);
  DrawSetPen(0.2f, 0.2f, 0.2f);
  DrawRectangle(areaWidth - 100, areaHeight - 60, areaWidth - 1, areaHeight - 1);
  const Int32 mx = std::min(ox, 0);
  const Int32 my = std::min(oy, 0);
  const float sx = 80.0f / static_cast<float>(std::max(ox + w, areaWidth) - mx);
  const float sy = 48.0f / static_cast<float>(std::max(oy + h, areaHeight) - my);
  // The corners are inclusive, hence the - 1.
  const auto frame = [this](Int32 x, Int32 y, Int32 fw, Int32 fh) { DrawFrame(x, y, x + fw - 1, y + fh - 1); };
  DrawSetPen(0.6f, 0.6f, 0.6f);
  frame(areaWidth - 90 + static_cast<Int32>(static_cast<float>(-mx) * sx),
        areaHeight - 54 + static_cast<Int32>(static_cast<float>(-my) * sy),
        static_cast<Int32>(static_cast<float>(areaWidth) * sx), static_cast<Int32>(static_cast<float>(areaHeight) * sy));
  DrawSetPen(0.85f, 0.85f, 0.85f);
  frame(areaWidth - 90 + static_cast<Int32>(static_cast<float>(ox - mx) * sx),
        areaHeight - 54 + static_cast<Int32>(static_cast<float>(oy - my) * sy),
        static_cast<Int32>(static_cast<float>(w) * sx), static_cast<Int32>(static_cast<float>(h) * sy));
  // Restored so that later drawing is not half transparent.
  DrawSetOpacity(1.0);
}

// Serves both targets: with a view the lines go to the host view, without one to the area. The
// coordinates must be in that target's pixels, and the caller sets the pen first.
void IPRImageArea::DrawRegionHandles(Int32 x0, Int32 x1, Int32 y0, Int32 y1, BaseDraw* view) {
  const auto line = [this, view](Int32 ax, Int32 ay, Int32 bx, Int32 by) {
    if (view)
      view->DrawLine2D(Vector(static_cast<Float>(ax), static_cast<Float>(ay), 0.0),
                       Vector(static_cast<Float>(bx), static_cast<Float>(by), 0.0));
    else DrawLine(ax, ay, bx, by);
  };
  const auto box = [&line](Int32 cx, Int32 cy, Int32 r) {
    line(cx - r, cy - r, cx + r, cy - r);
    line(cx + r, cy - r, cx + r, cy + r);
    line(cx + r, cy + r, cx - r, cy + r);
    line(cx - r, cy + r, cx - r, cy - r);
  };
  // Halving the difference truncates: edges at 10 and 21 give 15. The centre gets a cross and a
  // larger box, the corners and edge middles smaller ones.
  const Int32 mx = x0 + (x1 - x0) / 2;
  const Int32 my = y0 + (y1 - y0) / 2;
  line(mx - 8, my, mx + 8, my);
  line(mx, my - 8, mx, my + 8);
  box(mx, my, 5);
  for (const auto& [px, py] : {std::pair{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}, {x0, my}, {x1, my}, {mx, y0}, {mx, y1}})
    box(px, py, 3);
}

// Copies the picture, or only its region, into a temporary 24-bit bitmap and draws that as a
// textured rectangle. areaLock_ is held throughout, so the source cannot be replaced by code that
// takes the same lock.
void IPRImageArea::DrawInViewport(BaseDraw* view) {
  if (!view) return;
  const std::lock_guard guard(areaLock_);
  BaseBitmap* source = GetDisplayBitmap();
  if (!source || source->GetBw() <= 0 || source->GetBh() <= 0) return;
  // Screen coordinates are needed because the corners below are pixels of the view's frame.
  view->SetMatrix_Screen();
  Int32 left = 0, top = 0, right = 0, bottom = 0;
  view->GetFrame(&left, &top, &right, &bottom);
  std::unique_ptr<BaseBitmap, void (*)(BaseBitmap*)> temporary(BaseBitmap::Alloc(),
                                                               [](BaseBitmap* b) { BaseBitmap::Free(b); });
  Int32 tx0 = left, ty0 = top, tx1 = right, ty1 = bottom;
  // With a region on, only its part of the picture is drawn and the rest of the view stays
  // visible. The same fractions are applied twice: to the source bitmap for reading and to the
  // frame for placing.
  if (region.on) {
    const Int32 sw = source->GetBw();
    const Int32 sh = source->GetBh();
    regionScreen.x0 = static_cast<Int32>(static_cast<float>(sw) * region.x0);
    regionScreen.x1 = static_cast<Int32>(static_cast<float>(sw) * region.x1);
    regionScreen.y0 = static_cast<Int32>(static_cast<float>(sh) * region.y0);
    regionScreen.y1 = static_cast<Int32>(static_cast<float>(sh) * region.y1);
    regionViewport.x0 = left + static_cast<Int32>(static_cast<float>(right - left) * region.x0);
    regionViewport.x1 = left + static_cast<Int32>(static_cast<float>(right - left) * region.x1);
    regionViewport.y0 = top + static_cast<Int32>(static_cast<float>(bottom - top) * region.y0);
    regionViewport.y1 = top + static_cast<Int32>(static_cast<float>(bottom - top) * region.y1);
    // A region that collapses to nothing still gets one pixel, so the bitmap has a valid size.
    const Int32 rw = std::max(regionScreen.x1 - regionScreen.x0, 1);
    const Int32 rh = std::max(regionScreen.y1 - regionScreen.y0, 1);
    temporary->Init(rw, rh, 24);
    for (Int32 y = 0; y < rh; ++y)
      for (Int32 x = 0; x < rw; ++x) {
        std::uint16_t r = 0, g = 0, b = 0;
        // An edge at 1.0 maps to one past the last pixel. For a source 100 wide with x0 = x1 =
        // 1.0, column 100 is read as 99.
        source->GetPixel(std::min(regionScreen.x0 + x, sw - 1), std::min(regionScreen.y0 + y, sh - 1), &r, &g, &b);
        temporary->SetPixel(x, y, r, g, b);
      }
    tx0 = regionViewport.x0;
    tx1 = regionViewport.x1;
    ty0 = regionViewport.y0;
    ty1 = regionViewport.y1;
  } else {
    temporary->Init(source->GetBw(), source->GetBh(), 24);
    // Both bitmaps have the same size, so this only copies the picture into 24 bits.
    source->ScaleIt(temporary.get(), 256, false, true);
  }
  // Corners and texture coordinates are paired by index, clockwise from the top left; changing the
  // order of one alone would twist or mirror the picture.
  const Vector corners[4] = {Vector(tx0, ty0, 0.0), Vector(tx1, ty0, 0.0), Vector(tx1, ty1, 0.0),
                             Vector(tx0, ty1, 0.0)};
  const Vector colours[4] = {Vector(1.0, 1.0, 1.0), Vector(1.0, 1.0, 1.0), Vector(1.0, 1.0, 1.0), Vector(1.0, 1.0, 1.0)};
  const Vector normals[4] = {Vector(0.0, 0.0, -1.0), Vector(0.0, 0.0, -1.0), Vector(0.0, 0.0, -1.0),
                             Vector(0.0, 0.0, -1.0)};
  const Vector uvws[4] = {Vector(0.0, 0.0, 0.0), Vector(1.0, 0.0, 0.0), Vector(1.0, 1.0, 0.0), Vector(0.0, 1.0, 0.0)};
  view->DrawTexture(temporary.get(), corners, colours, normals, uvws, 4, DRAW_ALPHA_NONE, DRAW_TEXTUREFLAGS_TEMPORARY);
  // Drawn after the texture so the handles lie on top of it.
  if (region.on && regionHoverHandles) {
    view->SetPen(Vector(1.0, 0.0, 0.0));
    DrawRegionHandles(regionViewport.x0, regionViewport.x1, regionViewport.y0, regionViewport.y1, view);
  }
}

// ---- input --------------------------------------------------------------------------------

Bool IPRImageArea::InputEvent(const BaseContainer& msg) {
  if (msg.GetInt32(BFM_INPUT_DEVICE) != BFM_INPUT_MOUSE) return GeUserArea::InputEvent(msg);
  const Int32 channel = msg.GetInt32(BFM_INPUT_CHANNEL);
  const Int32 qualifier = msg.GetInt32(BFM_INPUT_QUALIFIER);
  const Int32 x = msg.GetInt32(BFM_INPUT_X);
  const Int32 y = msg.GetInt32(BFM_INPUT_Y);
  // Ctrl with the right button is a zoom drag, polled here until the button is released.
  if (channel == BFM_INPUT_MOUSERIGHT && qualifier == QCTRL) {
    const float startZoom = zoom_;
    bool changed = false;
    BaseContainer state;
    // Each zoom is computed from the start position, not from the last step, so rounding does not
    // build up: from 1.0, a move of 250 pixels to the right gives 1.25. A move of 1100 to the left
    // would give -0.1 and stops at kMinZoom.
    while (GetInputState(BFM_INPUT_MOUSE, BFM_INPUT_MOUSERIGHT, state) && state.GetInt32(BFM_INPUT_VALUE) != 0) {
      const float newZoom =
          std::max(static_cast<float>(state.GetInt32(BFM_INPUT_X) - x) * 0.001f + startZoom, kMinZoom);
      if (newZoom != zoom_) {
        changed = true;
        if (zoomFieldCallback) zoomFieldCallback(newZoom);
        SetZoom(-1, -1, newZoom);
      }
    }
    // A press that never changed the zoom is an ordinary click, so the parent receives it.
    if (!changed) SendParentMessage(msg);
    return true;
  }
  if (channel == BFM_INPUT_MOUSERIGHT || channel == BFM_INPUT_MOUSEWHEEL) {
    SendParentMessage(msg);
    return true;
  }
  if (channel == BFM_INPUT_MOUSELEFT && qualifier == QSHIFT) {
    // In viewport mode, or with region editing off, the click goes on to the base class instead.
    if (!viewportMode && regionEditable) {
      // A new region is drawn from its top-left corner.
      DragRegion(kIprRegionTopLeft, x, y, BFM_INPUT_MOUSELEFT, false, nullptr);
      return true;
    }
    return GeUserArea::InputEvent(msg);
  }
  if (channel == BFM_INPUT_MOUSELEFT && qualifier == 0) {
    // A click made while one of these keys is held is also passed to the parent. The break sends
    // it once even if several are down, and the region test below still follows.
    for (const Int32 key : {'1', '2', '3'}) {
      BaseContainer state;
      if (GetInputState(BFM_INPUT_KEYBOARD, key, state) && state.GetInt32(BFM_INPUT_VALUE) != 0) {
        SendParentMessage(msg);
        break;
      }
    }
    if (!viewportMode && regionEditable) {
      Int32 ax = x, ay = y;
      // The hit test needs local coordinates like regionScreen, while DragRegion is given the
      // original dialog point because it converts by itself.
      Global2Local(&ax, &ay);
      const Int32 hit = HitTestRegionHandle(ax, ay, kIprRegionHitNearCentre, regionScreen.x0, regionScreen.x1,
                                            regionScreen.y0, regionScreen.y1);
      if (hit != kIprRegionNoHandle) DragRegion(hit, x, y, BFM_INPUT_MOUSELEFT, true, nullptr);
    }
    return GeUserArea::InputEvent(msg);
  }
  return GeUserArea::InputEvent(msg);
}

Int32 IPRImageArea::Message(const BaseContainer& msg, BaseContainer& result) {
  // The host's cursor query doubles as the mouse-move signal for the region's hover state; the
  // message still goes on to the base class.
  if (msg.GetId() == BFM_GETCURSORINFO) UpdateRegionHover();
  else if (msg.GetId() == BFM_SIZE_CHANGED) SpecialEventAdd(kIprWindowId, static_cast<UInt64>(kIprEventViewSizeChanged));
  return GeUserArea::Message(msg, result);
}
