// The interactive render's image view: a host user area that shows the render at a free
// zoom and pan, with the buckets in progress, the render settings' region, composition
// guides and the IPR region that the user draws and edits. It owns the display buffers
// (one per displayed AOV) and the stages the pixels travel through:
//   buffer (raw renderer pixels) -> float view (RGB + alpha planes, colour-managed)
//   -> view bitmap (8 bits per channel with alpha) -> filtered copy (display filter).
// Only dirty rectangles travel between the stages.
//
// Threads and locks: render threads (the display driver, through the display sync) write
// buffers and the float view; the host's main thread draws and edits the geometry. Lock
// order: the display sync's lock, then the shared display data's lock, then areaLock_, then
// bucketLock_; a float view's lock is taken and released before areaLock_; an `IPRBitmap`'s
// lock is innermost. The display data's lock guards the buffer list, sizes and pixels: render
// threads copy their buckets (which never overlap) side by side under its read side; what
// resizes, clears or works across buckets (view conversions, compositions, flushes, sampling)
// holds the write side. Redraws and posts happen outside these locks.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "c4d_general.h"
#include "c4d_gui.h"
#include "c4d_types.h"
#include "plugin/display/IPRBuffer.h"
#include "plugin/display/IPRDisplayFilter.h"
#include "plugin/display/IPRGuides.h"
#include "plugin/display/IprRegion.h"

class BaseBitmap;
class BaseDocument;
class BaseDraw;
class String;
struct OtNode;

// Inclusive rectangle of the last drawing.
struct IprDrawnRect {
  Int32 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The render settings' region, as fractions of (width - 1) and (height - 1).
struct IprRenderRegion {
  bool on = false;
  float x0 = 0.0f, x1 = 1.0f, y0 = 0.0f, y1 = 1.0f;
};

// A region rectangle in pixels (left, right, top, bottom).
struct IprPixelRegion {
  Int32 x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

class IPRImageArea : public GeUserArea {
 public:
  // |djb2| ids of the special buffer names.
  static Int32 RgbaId();
  static Int32 AlphaId();
  static Int32 IdBufferId();
  // Draw flags of a redraw of the host views that shows the interactive render in the
  // viewport: the active view now, the document neither animated nor evaluated first.
  static constexpr Int32 kViewportRedrawFlags =
      DRAWFLAGS_NO_THREAD | DRAWFLAGS_NO_ANIMATION | DRAWFLAGS_ONLY_ACTIVE_VIEW | DRAWFLAGS_NO_EXPRESSIONS;

  // Starts with the buffer "RGBA" as current, the view bitmap allocated, no usable size.
  IPRImageArea();
  ~IPRImageArea() override;

  // ---- host user-area slots --------------------------------------------------------------
  Bool Init() override { return true; }
  Bool InitValues() override { return true; }
  void Sized(Int32 width, Int32 height) override;
  void DrawMsg(Int32 x1, Int32 y1, Int32 x2, Int32 y2, const BaseContainer& msg) override;
  Bool InputEvent(const BaseContainer& msg) override;
  Bool CoreMessage(Int32, const BaseContainer&) override { return true; }
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override;
  // The scene hook draws the image into the active host view and tracks the cursor there.
  virtual void DrawInViewport(BaseDraw* view);
  virtual void UpdateViewportHover(Int32 x, Int32 y);

  // ---- buffers (main thread) ---------------------------------------------------------------
  IPRBuffer* FindBuffer(const char* name) const;
  IPRBuffer* FindBufferById(Int32 id) const;
  // Makes the buffer of the id current, creating it (name, type from the AOV registry; RGBA
  // for "RGBA" and "alpha") when there is none. Takes the display data's write lock.
  void SelectBuffer(const char* name, Int32 id);
  // Removes and deletes a buffer of the list (not the current one); under the write lock.
  void RemoveBuffer(IPRBuffer* buffer);
  const std::vector<std::unique_ptr<IPRBuffer>>& GetBuffers() const { return buffers_; }
  // Rebuilds the buffer list under the display data's write lock, so no bucket copy sees it
  // half done; a current buffer that the edit removed is no longer current.
  void EditBuffers(const std::function<void(std::vector<std::unique_ptr<IPRBuffer>>&)>& edit);
  IPRBuffer* GetCurrentBuffer() const { return current_.load(); }

  // ---- image-wide operations ---------------------------------------------------------------
  Int32 GetImageWidth() const { return imageWidth_; }
  Int32 GetImageHeight() const { return imageHeight_; }
  // Both take the display data's write lock; ClearImageHeld is for a caller that holds it.
  void SetImageSize(Int32 width, Int32 height);
  // Clears every buffer and paints both bitmaps black; the float views keep their contents.
  void ClearImage();
  void ClearImageHeld();
  // Takes the display data's write lock.
  void SetStereo(bool on);
  void SetColorManager(bool on, const OtNode* colorManager);
  void ClearColorManager();
  bool IsColorManaged() const { return colorManaged_; }
  const OtNode* GetColorManager() const { return colorManager_; }
  // Takes the display data's write lock.
  void SetDisplayColorSpace(const char* name);
  const std::string& GetDisplayColorSpace() const { return displayColorSpace_; }
  // Re-displays the current buffer through the document's colour manager outside a render.
  void ApplyDisplayTransform(BaseDocument* document, const String& colorSpace);

  // ---- display driver (render threads) -----------------------------------------------------
  // Converts the rectangle [x0, x1) x [y0, y1) of a buffer into a float view and marks it
  // dirty; rectangles outside the image are refused whole.
  void UpdateRegion(IPRBuffer* buffer, IPRBitmap* view, Int32 x0, Int32 y0, Int32 x1, Int32 y1);
  // Composes the eye views' dirty parts into the view (stereo renders).
  void FlushDirtyRects();
  static void AddDirtyRect(IPRBitmap* bitmap, const PixelRect& rect);
  // Buckets in progress, drawn as marks.
  void InsertBucket(Int32 x, Int32 y, Int32 width, Int32 height);
  void EraseBucket(Int32 x, Int32 y);
  void ClearBuckets();
  std::map<std::pair<Int32, Int32>, std::pair<Int32, Int32>> GetBucketsInProgress() const;
  IPRBitmap* GetView() { return &view_; }
  IPRBitmap* GetLeftView() { return &leftView_; }
  IPRBitmap* GetRightView() { return &rightView_; }

  // ---- view updates ------------------------------------------------------------------------
  void UpdateView(Int32 x0, Int32 y0, Int32 x1, Int32 y1);
  // UpdateViewFromBuffer and FlushView take the write side of the display lock (both work
  // across buckets the render threads may be copying); the Held forms are for a caller that
  // holds it.
  void UpdateViewFromBuffer();
  void UpdateViewFromBufferHeld();
  void ComposeStereo(Int32 x0, Int32 y0, Int32 x1, Int32 y1);
  void FlushView();
  void FlushViewHeld();
  void FlushViewToBitmap(Int32 x0, Int32 y0, Int32 x1, Int32 y1);
  // Refilters a rectangle of the view bitmap into the filtered copy; lock: take areaLock_
  // (false when the caller holds it).
  void FilterBitmap(Int32 x, Int32 y, Int32 width, Int32 height, bool lock);

  // ---- view geometry (main thread) ---------------------------------------------------------
  // Zoom about an area point ((-1, -1): the area centre).
  void SetZoom(Int32 x, Int32 y, float newZoom);
  float GetZoom() const { return zoom_; }
  float GetZoomScaled() const { return zoomScaled_; }
  void CenterImage();
  void CenterOn(Int32 ix, Int32 iy);
  void ScaleOffsets(float cx, float cy, float sx, float sy);
  float GetOffsetX() const { return offsetX_; }
  float GetOffsetY() const { return offsetY_; }
  void SetOffsetX(float value);
  void SetOffsetY(float value);
  bool GetClampToView() const { return clampToView_; }
  void SetClampToView(bool on);
  void RequestRecenter() { sizeInitialised_ = false; }

  // ---- coordinates -------------------------------------------------------------------------
  // A point of the dialog (-1: from the mouse) in image pixels (unscaled: display pixels).
  void ScreenToImage(Int32& ix, Int32& iy, Int32 sx, Int32 sy, bool unscaled);
  bool IsInsideImage(Int32 sx, Int32 sy);
  void MapToViewFrame(Int32 sx, Int32 sy, BaseDraw* view, Int32& vx, Int32& vy);

  // ---- region ------------------------------------------------------------------------------
  void EnableRegionEditing() { regionEditable = true; }
  void DisableRegionEditing() { regionEditable = false; }
  bool IsRegionActive() const { return regionEditable && region.on; }
  // Runs the host's mouse drag over a region handle (editExisting) or draws a new region.
  void DragRegion(Int32 mode, Int32 x, Int32 y, Int32 channel, bool editExisting, BaseDraw* view);
  Int32 GetDragMode() const { return dragMode_; }
  // Forgets a region drag; the renderer hands the area a new region.
  void EndRegionDrag() { dragMode_ = kIprRegionNoHandle; }

  // ---- drawing -----------------------------------------------------------------------------
  void Refresh();
  void RequestRedraw();
  // The bitmap drawn: the filtered copy, else the view bitmap (its alpha with showAlpha).
  BaseBitmap* GetDisplayBitmap() const;
  BaseBitmap* GetViewBitmap() const { return viewBitmap_.get(); }
  BaseBitmap* GetFilteredBitmap() const { return filtered_.get(); }
  bool NeedsRedraw() const { return needsRedraw_.load(); }
  const IprDrawnRect& GetDrawnScreenRect() const { return drawnScreenRect_; }
  const IprDrawnRect& GetDrawnImageRect() const { return drawnImageRect_; }
  void DrawGuides();
  void DrawSafeFrame(const IprGuideColor& colour, double scale);
  void DrawGrid();
  void DrawDiagonal();
  void DrawGoldenSlants();
  void DrawGoldenSections();
  void DrawGoldenSpiral();
  void DrawCenterMarks();
  void DrawNavigator(Int32 ox, Int32 oy, Int32 w, Int32 h);
  void DrawRegionHandles(Int32 x0, Int32 x1, Int32 y0, Int32 y1, BaseDraw* view);
  void UpdateRegionHover();

  // ---- pixel sampling ----------------------------------------------------------------------
  // The image pixel under an area point, the displayed colour (R, G, B, A in 0..255) and the
  // current buffer's value (four floats), optionally averaged over 5 x 5 pixels.
  bool SamplePixel(Int32 sx, Int32 sy, Int32& ix, Int32& iy, uint16_t* colour, float* value, bool average);
  // The "Z" buffer's value under a point of the dialog; -1 when there is none.
  float SampleDepth(Int32 sx, Int32 sy);
  // The "ID" buffer's value under a point of the dialog.
  uint32_t SampleObjectId(Int32 sx, Int32 sy, bool& found);

  // ---- settings the window and the renderers write directly --------------------------------
  // Read by render threads while the window may change them.
  std::atomic<bool> viewportMode{false};
  std::atomic<bool> showAlpha{false};
  std::atomic<Int32> stereoMode{0};  // 0 anaglyph, 1 left eye, 2 right eye
  bool regionEditable = true;
  IprRegion region;
  IprPixelRegion regionScreen;    // the region as last drawn in the area (or in source pixels)
  IprPixelRegion regionViewport;  // the region in the host view's pixels
  bool regionHoverHandles = false;
  bool regionHoverLabel = false;
  // The render settings' region drawn over the image (on: valid; the tile of a tiled
  // render), as fractions of (width - 1) and (height - 1): written by the scene export,
  // read when drawing; its own lock, taken alone.
  void SetRenderRegion(bool valid, float x0, float x1, float y0, float y1);
  IprRenderRegion GetRenderRegion() const;
  double unitScale = 1.0;
  // The display filter's settings. Filter threads work from a copy taken under areaLock_:
  // while a render may be refiltering, the window changes them through SetFilter only.
  IprDisplayFilter filter;
  void SetFilter(const IprDisplayFilter& settings);
  IprDisplayFilter GetFilter() const;
  IprGuides guides;
  // Set by the window: the width and top of its image group (gadget 1004), asked at each
  // drawing to place the region's size label, and its zoom field (gadget 1010), which
  // follows a zoom drag (1 = 100 %).
  std::function<void(Int32& width, Int32& top)> imageGroupFrame;
  std::function<void(float zoom)> zoomFieldCallback;

 private:
  void ClampX();
  void ClampY();
  void AdaptGeometry(Int32 oldWidth, Int32 oldHeight);
  // The area's point of a dialog point (-1: from the mouse).
  void DialogToArea(Int32& x, Int32& y);
  void RedrawAfterDrag();
  void PostRegionChanged();
  static void ReadPixelsToView(IPRImageArea* area, IPRBitmap* bitmap, IPRBuffer* buffer, Int32 x0, Int32 y0,
                               Int32 x1, Int32 y1);

  std::vector<std::unique_ptr<IPRBuffer>> buffers_;
  std::atomic<IPRBuffer*> current_{nullptr};
  std::unique_ptr<BaseBitmap, void (*)(BaseBitmap*)> viewBitmap_;
  std::unique_ptr<BaseBitmap, void (*)(BaseBitmap*)> filtered_;
  Int32 imageWidth_ = 0;
  Int32 imageHeight_ = 0;
  bool colorManaged_ = false;
  const OtNode* colorManager_ = nullptr;
  std::string displayColorSpace_;
  mutable std::mutex areaLock_;
  mutable std::mutex renderRegionLock_;
  IprRenderRegion renderRegion_;
  mutable std::mutex bucketLock_;
  std::map<std::pair<Int32, Int32>, std::pair<Int32, Int32>> bucketMap_;
  IPRBitmap view_;
  IPRBitmap leftView_;
  IPRBitmap rightView_;
  std::atomic<bool> needsRedraw_{true};

  IprDrawnRect drawnScreenRect_;
  IprDrawnRect drawnImageRect_;
  float offsetX_ = 0.0f;
  float offsetY_ = 0.0f;
  Int32 lastAreaWidth_ = 0;
  Int32 lastAreaHeight_ = 0;
  bool sizeInitialised_ = false;
  bool clampToView_ = false;
  float zoom_ = 1.0f;
  float zoomScaled_ = 1.0f;
  Int32 dragMode_ = kIprRegionNoHandle;
};

// One pixel of a buffer as four floats (stereo buffers by the stereo mode); false outside
// the buffer or without pixels.
bool ReadBufferPixel(Int32 x, Int32 y, const IPRBuffer* buffer, float* out, Int32 stereoMode);
