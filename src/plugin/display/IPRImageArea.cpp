// The image area's buffers and the pixel path from the renderer's buckets into the view
// bitmap: buffer -> float view (colour-managed) -> view bitmap -> filtered copy.
#include "plugin/display/IPRImageArea.h"

#include <algorithm>
#include <cstring>
#include <shared_mutex>
#include <vector>

#include "c4d_bitmap.h"
#include "c4d_string.h"
#include "c4d_thread.h"
#include "ox/color_manager.h"
#include "ox/memory.h"
#include "plugin/colour/OstrelColorManager.h"
#include "plugin/colour/OstrelPreferencesColorManager.h"
#include "plugin/registry/C4DOxAovs.h"
#include "plugin/display/DisplayDriverData.h"
#include "plugin/display/RenderContext.h"
#include "plugin/util/colour/ColorProfiles.h"
#include "plugin/util/core/RendererSession.h"
#include "plugin/util/ids/RendererAovs.h"

namespace {

// Takes the pointer by value so that it can serve as the deleter of viewBitmap_ and filtered_.
void FreeBitmap(BaseBitmap* bitmap) { BaseBitmap::Free(bitmap); }

// Rows of a conversion from which the rows run in parallel.
constexpr Int32 kParallelRows = 128;

// The display data's lock that guards the buffer list against the display driver.
GeRWSpinLock& DisplayStateLock() { return RenderContext::GetSharedDisplayData()->displayStateLock; }

float* ViewRgb(IPRBitmap* view) { return static_cast<float*>(view->data); }

// A view holds all RGB triples first and then a plane of alpha, 16 bytes a pixel together. For 640
// x 480 the alpha starts at float 640 * 480 * 3 = 921600.
float* ViewAlpha(IPRBitmap* view, Int32 width, Int32 height) {
  return static_cast<float*>(view->data) + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
}

// Tests the allocated size against the image size, so that a view not yet allocated for it is
// skipped rather than overrun.
bool ViewHolds(const IPRBitmap* view, Int32 width, Int32 height) {
  return view->data && view->size >= IprPixelBytes(width, height, 16);
}

}  // namespace

Int32 IPRImageArea::RgbaId() {
  return AovIds::kBeauty;
}

Int32 IPRImageArea::AlphaId() {
  return AovIds::kAlpha;
}

Int32 IPRImageArea::IdBufferId() {
  return AovIds::kObjectId;
}

// Starts with one beauty buffer of size 0 x 0 so that current_ points to a buffer from the start;
// SetImageSize gives it its pixels. A pixel ratio of 2 halves the zoom used for drawing, and a
// ratio that isn't positive leaves it unchanged.
IPRImageArea::IPRImageArea()
    : viewBitmap_(BaseBitmap::Alloc(), &FreeBitmap), filtered_(nullptr, &FreeBitmap) {
  buffers_.push_back(std::make_unique<IPRBuffer>(AovNames::kBeauty, OX_TYPE_RGBA, 0, 0));
  current_ = buffers_.front().get();
  const Float ratio = GetPixelRatio();
  zoomScaled_ = ratio > 0.0 ? static_cast<float>(zoom_ / ratio) : zoom_;
}

IPRImageArea::~IPRImageArea() {
  // The shared display data must not keep naming a dead area.
  DisplayDriverData* data = RenderContext::GetSharedDisplayData();
  // Waits for users of the area under the display lock to finish. The pointer is cleared only if
  // it names this area, as another may have been registered since.
  const std::unique_lock write(data->displayStateLock);
  if (data->imageArea == this) data->imageArea = nullptr;
}

// ---- buffers ------------------------------------------------------------------------------

IPRBuffer* IPRImageArea::FindBuffer(const char* name) const {
  if (!name) return nullptr;
  for (const auto& buffer : buffers_)
    if (buffer->name == name) return buffer.get();
  return nullptr;
}

IPRBuffer* IPRImageArea::FindBufferById(Int32 id) const {
  for (const auto& buffer : buffers_)
    if (buffer->id == id) return buffer.get();
  return nullptr;
}

// Makes the buffer with this id the current one, creating it at the image's size if there is none.
void IPRImageArea::SelectBuffer(const char* name, Int32 id) {
  const std::unique_lock write(DisplayStateLock());
  // With the flag cleared, UpdateViewFromBufferHeld copies the whole image when this buffer is
  // selected again, not just its dirty part.
  if (IPRBuffer* old = current_.load()) old->shown = false;
  if (IPRBuffer* found = FindBufferById(id)) {
    current_ = found;
    return;
  }
  uint8_t type = OX_TYPE_RGBA;
  if (id != RgbaId() && id != AlphaId()) {
    C4DOxAovs* aovs = C4DOxAovs::GetInstance(false);
    type = aovs ? aovs->GetAovType(id) : 0;
  }
  buffers_.push_back(std::make_unique<IPRBuffer>(name, type, imageWidth_, imageHeight_));
  // The list holds owning pointers, so a buffer stays at its address when the vector grows and
  // current_ remains valid.
  current_ = buffers_.back().get();
}

// Hands the list to the callback with the display lock's write side held, so the callback must not
// call methods that take this lock, such as SelectBuffer. Meanwhile buffers_ is empty and current_
// is null; it stays null if the callback drops the current buffer.
void IPRImageArea::EditBuffers(const std::function<void(std::vector<std::unique_ptr<IPRBuffer>>&)>& edit) {
  const std::unique_lock write(DisplayStateLock());
  std::vector<std::unique_ptr<IPRBuffer>> list = std::move(buffers_);
  buffers_.clear();
  IPRBuffer* current = current_.load();
  // The current buffer may be freed by the edit: forget it first, restore it when kept.
  current_ = nullptr;
  edit(list);
  // Compares addresses only, since the old current buffer may already be freed.
  for (const auto& buffer : list)
    if (buffer.get() == current) current_ = current;
  buffers_ = std::move(list);
}

void IPRImageArea::SetRenderRegion(bool valid, float x0, float x1, float y0, float y1) {
  const std::lock_guard lock(renderRegionLock_);
  // Switching the region off leaves its last coordinates in place.
  renderRegion_.on = valid;
  if (!valid) return;
  renderRegion_.x0 = x0;
  renderRegion_.x1 = x1;
  renderRegion_.y0 = y0;
  renderRegion_.y1 = y1;
}

IprRenderRegion IPRImageArea::GetRenderRegion() const {
  const std::lock_guard lock(renderRegionLock_);
  return renderRegion_;
}

// The current buffer is refused, as current_ would be left pointing to freed memory. For another
// buffer of the list, the caller's pointer is dead after this call.
void IPRImageArea::RemoveBuffer(IPRBuffer* buffer) {
  if (!buffer || buffer == current_.load()) return;
  const std::unique_lock write(DisplayStateLock());
  std::erase_if(buffers_, [buffer](const std::unique_ptr<IPRBuffer>& b) { return b.get() == buffer; });
}

// ---- image-wide operations ----------------------------------------------------------------

void IPRImageArea::SetImageSize(Int32 width, Int32 height) {
  // The old size is kept for AdaptGeometry, which runs after both locks are released.
  Int32 oldWidth = 0;
  Int32 oldHeight = 0;
  {
    // No bucket copies into a buffer while it is reallocated, no redraw reads it.
    const std::unique_lock write(DisplayStateLock());
    oldWidth = imageWidth_;
    oldHeight = imageHeight_;
    // Taken after the display lock; FlushViewToBitmap, reached through FlushView, nests the two in
    // the same order.
    const std::lock_guard guard(areaLock_);
    imageWidth_ = width;
    imageHeight_ = height;
    viewBitmap_->Init(width, height, 24);
    // The internal channel receives the alpha that FlushViewToBitmap writes for RGBA buffers.
    if (!viewBitmap_->GetInternalChannel()) viewBitmap_->AddChannel(true, false);
    for (auto& buffer : buffers_) buffer->Allocate(width, height);
    if (filtered_) {
      filtered_->Init(width, height, 24);
      filtered_->SetColorProfile(viewBitmap_->GetColorProfile());
    }
    needsRedraw_ = true;
    viewBitmap_->SetColorProfile(ColorProfile::GetDefaultSRGB());
    view_.Allocate(IprPixelBytes(width, height, 16));
    // The views of the two eyes exist only after SetStereo(true), so they are resized only when
    // they have memory.
    if (leftView_.data) leftView_.Allocate(IprPixelBytes(width, height, 16));
    if (rightView_.data) rightView_.Allocate(IprPixelBytes(width, height, 16));
  }
  AdaptGeometry(oldWidth, oldHeight);
}

void IPRImageArea::ClearImage() {
  {
    const std::unique_lock write(DisplayStateLock());
    ClearImageHeld();
  }
  Redraw(true);
}

// The caller holds the display lock's write side; ClearImage takes it and redraws after letting it
// go. Buffers and bitmaps are cleared, while the float views are not touched.
void IPRImageArea::ClearImageHeld() {
  const std::lock_guard guard(areaLock_);
  for (auto& buffer : buffers_) buffer->Clear();
  for (BaseBitmap* bitmap : {viewBitmap_.get(), filtered_.get()}) {
    if (!bitmap) continue;
    for (Int32 y = 0; y < bitmap->GetBh(); ++y)
      for (Int32 x = 0; x < bitmap->GetBw(); ++x) bitmap->SetPixel(x, y, 0, 0, 0);
  }
}

void IPRImageArea::SetStereo(bool on) {
  const std::unique_lock write(DisplayStateLock());
  for (auto& buffer : buffers_) buffer->SetStereo(on);
  // Freed in both cases: switching off drops the memory, and switching on allocates at the present
  // image size.
  leftView_.Free();
  rightView_.Free();
  if (on) {
    leftView_.Allocate(IprPixelBytes(imageWidth_, imageHeight_, 16));
    rightView_.Allocate(IprPixelBytes(imageWidth_, imageHeight_, 16));
  }
}

// The node is kept as a bare pointer and handed to the transform in ReadPixelsToView, so it must
// stay valid as long as colour management is on.
void IPRImageArea::SetColorManager(bool on, const OtNode* colorManager) {
  colorManaged_ = on;
  colorManager_ = colorManager;
}

void IPRImageArea::ClearColorManager() {
  colorManaged_ = false;
  colorManager_ = nullptr;
}

// Render threads read the name while they convert buckets under the display lock's write side.
void IPRImageArea::SetDisplayColorSpace(const char* name) {
  const std::unique_lock write(DisplayStateLock());
  displayColorSpace_ = name ? name : "";
}

// Colour management is on only for the duration of this call and is off afterwards, whatever it
// was before. The two calls in the middle each take the display lock themselves, so the caller
// must not hold it. Each way out ends the renderer session begun here.
void IPRImageArea::ApplyDisplayTransform(BaseDocument* document, const String& colorSpace) {
  BeginDefaultRendererSession();
  OstrelColorManager* manager = GetDocumentColorManager(document);
  if (!manager) {
    EndRendererSession();
    return;
  }
  manager->BeginTransforms();
  colorManaged_ = true;
  colorManager_ = manager->GetColorManagerNode();
  SetDisplayColorSpace(colorSpace.GetUtf8().c_str());
  UpdateViewFromBuffer();
  manager->EndTransforms();
  colorManaged_ = false;
  colorManager_ = nullptr;
  EndRendererSession();
}

// ---- display driver -----------------------------------------------------------------------

void IPRImageArea::AddDirtyRect(IPRBitmap* bitmap, const PixelRect& rect) {
  if (bitmap) bitmap->AddDirty(rect);
}

void IPRImageArea::InsertBucket(Int32 x, Int32 y, Int32 width, Int32 height) {
  const std::lock_guard guard(bucketLock_);
  // Keyed by the corner, so a bucket reported again at the same place replaces its entry.
  bucketMap_[{x, y}] = {width, height};
}

void IPRImageArea::EraseBucket(Int32 x, Int32 y) {
  const std::lock_guard guard(bucketLock_);
  bucketMap_.erase({x, y});
}

void IPRImageArea::ClearBuckets() {
  const std::lock_guard guard(bucketLock_);
  bucketMap_.clear();
}

std::map<std::pair<Int32, Int32>, std::pair<Int32, Int32>> IPRImageArea::GetBucketsInProgress() const {
  const std::lock_guard guard(bucketLock_);
  // Returns a copy, which the caller can walk without holding bucketLock_.
  return bucketMap_;
}

// Converts the half-open rectangle [x0, x1) x [y0, y1) of a buffer into a float view, without
// marking anything dirty. It doesn't test for negative coordinates or against the image size:
// UpdateRegion and UpdateView do that first.
void IPRImageArea::ReadPixelsToView(IPRImageArea* area, IPRBitmap* bitmap, IPRBuffer* buffer, Int32 x0, Int32 y0,
                                    Int32 x1, Int32 y1) {
  if (!buffer || !bitmap || !bitmap->data || !buffer->pixels.data) return;
  const Int32 width = area->imageWidth_;
  const Int32 height = area->imageHeight_;
  // The rectangle must lie in the buffer and the view (a buffer may still have an old size).
  if (x1 > buffer->width || y1 > buffer->height || !ViewHolds(bitmap, width, height)) return;
  const Int32 columns = x1 - x0;
  const Int32 rows = y1 - y0;
  if (columns <= 0 || rows <= 0) return;
  const uint8_t type = buffer->type;
  // Only the colour types go through the colour manager. A VECTOR has the same 12-byte layout as
  // RGB but holds data, whose values must come through unchanged.
  const bool transform = area->colorManaged_ && (type == OX_TYPE_RGB || type == OX_TYPE_RGBA);
  float* scratch = nullptr;
  if (transform) {
    // The transform works in a buffer of its own, so the view receives finished rows. If the
    // allocation fails, the view keeps its old pixels.
    scratch = static_cast<float*>(OxMalloc(IprPixelBytes(columns, rows, 12)));
    if (!scratch) return;
  }
  const auto* pixels = static_cast<const unsigned char*>(buffer->pixels.data);
  float* rgb = ViewRgb(bitmap);
  float* alpha = ViewAlpha(bitmap, width, height);
  const OtString colorSpace(area->displayColorSpace_.c_str());
  // Each call writes only its own row of the view, the alpha plane and the scratch buffer, which
  // is what allows rows to run in parallel.
  const auto convertRow = [&](Int32 y) {
    // For width 640, y = 2 and x0 = 10 the row starts at float (2 * 640 + 10) * 3 = 3870.
    float* target = rgb + (static_cast<std::size_t>(y) * width + x0) * 3;
    float* rowOut = scratch ? scratch + static_cast<std::size_t>(y - y0) * columns * 3 : target;
    float* alphaRow = alpha + static_cast<std::size_t>(y) * width + x0;
    const unsigned char* in = pixels + buffer->PixelOffset(x0, y);
    for (Int32 i = 0; i < columns; ++i) {
      float* out = rowOut + static_cast<std::size_t>(i) * 3;
      // Types without alpha leave 0 here; the RGBA case overwrites it.
      alphaRow[i] = 0.0f;
      switch (type) {
        case OX_TYPE_INT: {
          int32_t v;
          std::memcpy(&v, in + i * 4, 4);
          // A float holds whole numbers exactly up to 16777216, so larger values may be rounded:
          // 16777217 becomes 16777216.
          out[0] = out[1] = out[2] = static_cast<float>(v);
          break;
        }
        case OX_TYPE_UINT: {
          uint32_t v;
          std::memcpy(&v, in + i * 4, 4);
          out[0] = out[1] = out[2] = static_cast<float>(v);
          break;
        }
        case OX_TYPE_FLOAT: {
          float v;
          std::memcpy(&v, in + i * 4, 4);
          out[0] = out[1] = out[2] = v;
          break;
        }
        case OX_TYPE_RGB:
        case OX_TYPE_VECTOR: std::memcpy(out, in + i * 12, 12); break;
        case OX_TYPE_RGBA: {
          float v[4];
          std::memcpy(v, in + i * 16, 16);
          out[0] = v[0];
          out[1] = v[1];
          out[2] = v[2];
          alphaRow[i] = v[3];
          break;
        }
        case OX_TYPE_VECTOR2: {
          float v[2];
          std::memcpy(v, in + i * 8, 8);
          out[0] = v[0];
          out[1] = v[1];
          out[2] = 0.0f;
          break;
        }
        default: break;
      }
    }
    if (scratch) {
      // The region covers one row and its bounds are inclusive: 64 columns give maxx = 63 and maxy
      // = 0. It is relative to rowOut, not to the image.
      OtBBox2 roi;
      roi.minx = 0;
      roi.miny = 0;
      roi.maxx = columns - 1;
      roi.maxy = 0;
      OtPixelLayout layout;
      layout.pixel_type = OX_TYPE_RGB;
      layout.pixel_stride = 12;
      OxColorManagerTransform(area->colorManager_, colorSpace, true, false, roi, rowOut, layout, nullptr, nullptr);
      // Alpha was written straight to the view above and is not colour-managed.
      std::memcpy(target, rowOut, static_cast<std::size_t>(columns) * 12);
    }
  };
  // A bucket of 64 rows stays on the calling thread, while a full image of 480 rows is spread over
  // several. The parallel loop returns when all rows are done, so the scratch buffer can be freed
  // right after it.
  if (rows >= kParallelRows) ParallelForDynamic(y0, y1, [&](Int y) { convertRow(static_cast<Int32>(y)); });
  else
    for (Int32 y = y0; y < y1; ++y) convertRow(y);
  if (scratch) OxFree(scratch);
}

// Converts a given buffer into a given view, whichever buffer is current, and marks the rectangle
// dirty in that view.
void IPRImageArea::UpdateRegion(IPRBuffer* buffer, IPRBitmap* view, Int32 x0, Int32 y0, Int32 x1, Int32 y1) {
  if (!buffer || !view || !view->data) return;
  if (x0 < 0 || y0 < 0 || x1 < 0 || y1 < 0 || x0 > imageWidth_ || x1 > imageWidth_ ||
      std::max(y0, y1) > imageHeight_)
    return;
  ReadPixelsToView(this, view, buffer, x0, y0, x1, y1);
  view->AddDirty(PixelRect{x0, y0, x1, y1});
}

// Converts a rectangle of the current buffer into view_. A stereo buffer goes through the two eye
// views first and is then combined. A rectangle outside the image is ignored as a whole, not cut
// to fit.
void IPRImageArea::UpdateView(Int32 x0, Int32 y0, Int32 x1, Int32 y1) {
  IPRBuffer* shown = current_.load();
  if (!shown || !view_.data) return;
  if (x0 < 0 || y0 < 0 || x1 < 0 || y1 < 0 || x0 > imageWidth_ || x1 > imageWidth_ ||
      std::max(y0, y1) > imageHeight_)
    return;
  if (shown->stereo) {
    ReadPixelsToView(this, &leftView_, shown->left.get(), x0, y0, x1, y1);
    ReadPixelsToView(this, &rightView_, shown->right.get(), x0, y0, x1, y1);
    ComposeStereo(x0, y0, x1, y1);
  } else {
    ReadPixelsToView(this, &view_, shown, x0, y0, x1, y1);
  }
  view_.AddDirty(PixelRect{x0, y0, x1, y1});
  // From now on UpdateViewFromBufferHeld copies only the dirty part, until SelectBuffer clears the
  // flag.
  shown->shown = true;
}

void IPRImageArea::UpdateViewFromBuffer() {
  // Keeps the buffer list and the buffers' pixels as they are while the view is rewritten,
  // and the redraws of the render's threads from the view meanwhile.
  const std::unique_lock write(DisplayStateLock());
  UpdateViewFromBufferHeld();
}

// The caller holds the display lock's write side, as PassReady and Redraw of IPRDisplaySync do.
void IPRImageArea::UpdateViewFromBufferHeld() {
  IPRBuffer* shown = current_.load();
  if (!shown) return;
  // Taken before the test below, so that a copy of the whole image uses up the pending rectangle
  // too.
  const PixelRect taken = shown->pixels.TakeDirtyRect();
  if (!shown->shown) UpdateView(0, 0, imageWidth_, imageHeight_);
  else if (!taken.IsEmpty()) UpdateView(taken.x0, taken.y0, taken.x1, taken.y1);
}

// Mode 1 shows the left eye, mode 2 the right, and mode 0 combines them for red and cyan glasses:
// left (0.9, 0.2, 0.1) and right (0.3, 0.6, 0.5) give (0.9, 0.6, 0.5), with the larger alpha. In
// other modes view_ is left as it is.
void IPRImageArea::ComposeStereo(Int32 x0, Int32 y0, Int32 x1, Int32 y1) {
  const Int32 width = imageWidth_;
  const Int32 height = imageHeight_;
  if (!ViewHolds(&view_, width, height) || !ViewHolds(&leftView_, width, height) ||
      !ViewHolds(&rightView_, width, height))
    return;
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, width);
  y1 = std::min(y1, height);
  float* out = ViewRgb(&view_);
  float* outAlpha = ViewAlpha(&view_, width, height);
  const float* l = ViewRgb(&leftView_);
  const float* lAlpha = ViewAlpha(&leftView_, width, height);
  const float* r = ViewRgb(&rightView_);
  const float* rAlpha = ViewAlpha(&rightView_, width, height);
  // Read once, so that a change of mode meanwhile can't mix two modes within a rectangle.
  const Int32 mode = stereoMode;
  for (Int32 y = y0; y < y1; ++y) {
    for (Int32 x = x0; x < x1; ++x) {
      const std::size_t p = static_cast<std::size_t>(y) * width + x;
      switch (mode) {
        case 1:
          std::memcpy(out + p * 3, l + p * 3, 12);
          outAlpha[p] = lAlpha[p];
          break;
        case 2:
          std::memcpy(out + p * 3, r + p * 3, 12);
          outAlpha[p] = rAlpha[p];
          break;
        case 0:
          out[p * 3] = l[p * 3];
          out[p * 3 + 1] = r[p * 3 + 1];
          out[p * 3 + 2] = r[p * 3 + 2];
          outAlpha[p] = std::max(lAlpha[p], rAlpha[p]);
          break;
        default: return;
      }
    }
  }
}

// Brings changes of the eye views into view_ and marks them dirty there, for FlushViewHeld to pick
// up. Modes 1 and 2 take the rectangle of the eye they show; the other eye's stays pending.
void IPRImageArea::FlushDirtyRects() {
  PixelRect rect;
  switch (stereoMode.load()) {
    case 1: rect = leftView_.TakeDirtyRect(); break;
    case 2: rect = rightView_.TakeDirtyRect(); break;
    case 0: {
      const PixelRect a = leftView_.TakeDirtyRect();
      const PixelRect b = rightView_.TakeDirtyRect();
      PixelRect::Union(rect, a, b);
      break;
    }
    default: return;
  }
  if (rect.IsEmpty()) return;
  ComposeStereo(rect.x0, rect.y0, rect.x1, rect.y1);
  view_.AddDirty(rect);
}

void IPRImageArea::FlushView() {
  // The dirty rectangle spans buckets the render threads may be copying under the read side.
  const std::unique_lock write(DisplayStateLock());
  FlushViewHeld();
}

void IPRImageArea::FlushViewHeld() {
  // Returning before the rectangle is taken keeps it pending until there is a current buffer.
  if (!current_.load()) return;
  const PixelRect rect = view_.TakeDirtyRect();
  if (!rect.IsEmpty()) FlushViewToBitmap(rect.x0, rect.y0, rect.x1, rect.y1);
}

// Copies a rectangle of the float view into the 8-bit bitmap and then renews the filtered copy of
// the same area.
void IPRImageArea::FlushViewToBitmap(Int32 x0, Int32 y0, Int32 x1, Int32 y1) {
  const std::lock_guard guard(areaLock_);
  IPRBuffer* shown = current_.load();
  BaseBitmap* bitmap = viewBitmap_.get();
  if (!shown || !bitmap || !ViewHolds(&view_, imageWidth_, imageHeight_)) return;
  const Int32 w = bitmap->GetBw();
  const Int32 h = bitmap->GetBh();
  if (x0 < 0 || x0 > w || x1 < 0 || x1 > w || y0 < 0 || y0 > h || y1 < 0 || y1 > h) return;
  // Rows are read at a stride of imageWidth_, so a bitmap larger than the image would lead to
  // reads past the view's end.
  if (w > imageWidth_ || h > imageHeight_) return;
  const float* rgb = ViewRgb(&view_);
  const float* alpha = ViewAlpha(&view_, imageWidth_, imageHeight_);
  // For other buffer types the alpha channel isn't written and keeps its content.
  BaseBitmap* alphaChannel = shown->type == OX_TYPE_RGBA ? bitmap->GetInternalChannel() : nullptr;
  // Alpha goes in a row at a time too, as the 8-bit levels the channel keeps (truncated).
  std::vector<UChar> alphaRow(alphaChannel && x1 > x0 ? static_cast<std::size_t>(x1 - x0) : 0);
  for (Int32 y = y0; y < y1 && x1 > x0; ++y) {
    const std::size_t rowStart = static_cast<std::size_t>(y) * imageWidth_ + x0;
    bitmap->SetPixelCnt(x0, y, x1 - x0, rgb + rowStart * 3, COLORMODE_RGBf);
    if (!alphaChannel) continue;
    for (std::size_t i = 0; i < alphaRow.size(); ++i) {
      const float level = alpha[rowStart + i] * 255.0f;
      // 0.5 gives 127.5 and is stored as 127, 1.2 is capped at 255 and -0.1 becomes 0. A NaN fails
      // both comparisons and also ends as 0, so the cast only sees values that fit.
      alphaRow[i] = level >= 255.0f ? 255 : level > 0.0f ? static_cast<UChar>(level) : 0;
    }
    alphaChannel->SetPixelCnt(x0, y, x1 - x0, alphaRow.data(), COLORMODE_GRAY);
  }
  needsRedraw_ = true;
  // Takes a width and height, not an end corner, and runs while areaLock_ is still held.
  FilterBitmap(x0, y0, x1 - x0, y1 - y0, false);
}
