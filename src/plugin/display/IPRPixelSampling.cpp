// Reading what the image area shows and holds under the cursor: the displayed colour and
// the current buffer's value (optionally a 5 x 5 mean) at the pixel the last drawing put
// there, the depth of "Z" and the object id of "ID". Each read holds the display data's
// write side, so that no render thread copies a bucket into the buffers meanwhile, and the
// area lock, so that bitmaps and buffers keep their size.
#include <cmath>
#include <cstring>
#include <mutex>
#include <shared_mutex>

#include "c4d_bitmap.h"
#include "plugin/display/DisplayDriverData.h"
#include "plugin/display/IPRImageArea.h"
#include "plugin/display/RenderContext.h"
#include "plugin/util/ids/RendererAovs.h"

namespace {

// The four floats of one raw pixel of a type; false for types without a reading.
bool ReadRaw(const IPRBuffer* buffer, Int32 x, Int32 y, float* v) {
  // Tests no bounds, so callers ask Holds first. PixelOffset counts bytes here. Channels that a
  // type lacks stay 0, except that one-channel types repeat their value in the first three.
  const auto* p = static_cast<const unsigned char*>(buffer->pixels.data) + buffer->PixelOffset(x, y);
  v[0] = v[1] = v[2] = v[3] = 0.0f;
  switch (buffer->type) {
    case OX_TYPE_INT: {
      int32_t i;
      std::memcpy(&i, p, 4);
      // A float holds whole numbers exactly only up to 16777216. That is enough for display, but
      // SampleObjectId copies integer ids itself for this reason.
      v[0] = v[1] = v[2] = static_cast<float>(i);
      return true;
    }
    case OX_TYPE_UINT: {
      uint32_t u;
      std::memcpy(&u, p, 4);
      v[0] = v[1] = v[2] = static_cast<float>(u);
      return true;
    }
    case OX_TYPE_FLOAT:
      std::memcpy(v, p, 4);
      v[1] = v[2] = v[0];
      return true;
    case OX_TYPE_RGB:
    case OX_TYPE_VECTOR: std::memcpy(v, p, 12); return true;
    case OX_TYPE_RGBA: std::memcpy(v, p, 16); return true;
    case OX_TYPE_VECTOR2: std::memcpy(v, p, 8); return true;
    default: return false;
  }
}

// True when the pixel lies inside the buffer and its last byte lies within the allocation. The
// size test matters besides the width and height because ReadRaw copies straight from memory. A
// null buffer or one without data gives false.
bool Holds(const IPRBuffer* buffer, Int32 x, Int32 y) {
  return buffer && buffer->pixels.data && x >= 0 && y >= 0 && x < buffer->width && y < buffer->height &&
         buffer->pixels.size >= buffer->PixelOffset(x, y) + buffer->PixelSize();
}

}  // namespace

// Reads one pixel as four floats. False means there is no such pixel and leaves out untouched;
// true with zeros means the pixel exists but has no reading, as with an unsupported type. Stereo
// mode 0 mixes both eyes, 1 reads the left and 2 the right; when the wanted eye is absent, the
// buffer's own pixels are read.
bool ReadBufferPixel(Int32 x, Int32 y, const IPRBuffer* buffer, float* out, Int32 stereoMode) {
  if (!buffer || !out || x < 0 || y < 0 || x >= buffer->width || y >= buffer->height) return false;
  if (buffer->stereo && stereoMode == 0 && buffer->left && buffer->right) {
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    float l[4], r[4];
    // The range test above used the outer buffer's size, so each eye is tested again for its own
    // size and data. An eye that fails gives zeros and still counts as read.
    if (!Holds(buffer->left.get(), x, y) || !Holds(buffer->right.get(), x, y)) return true;
    if (!ReadRaw(buffer->left.get(), x, y, l) || !ReadRaw(buffer->right.get(), x, y, r)) return true;
    switch (buffer->type) {
      case OX_TYPE_INT:
      case OX_TYPE_UINT:
      // Red comes from the left eye, green and blue from the right. A one-channel pixel with 0.2
      // left and 0.6 right gives (0.2, 0.6, 0.6).
      case OX_TYPE_FLOAT: out[0] = l[0], out[1] = r[0], out[2] = r[0]; break;
      case OX_TYPE_RGB:
      case OX_TYPE_VECTOR: out[0] = l[0], out[1] = r[1], out[2] = r[2]; break;
      // The larger alpha wins, so a pixel covered in just one eye stays visible.
      case OX_TYPE_RGBA: out[0] = l[0], out[1] = r[1], out[2] = r[2], out[3] = std::max(l[3], r[3]); break;
      case OX_TYPE_VECTOR2: out[0] = l[0], out[1] = r[1]; break;
      default: break;
    }
    return true;
  }
  const IPRBuffer* source = buffer;
  if (buffer->stereo && stereoMode == 1 && buffer->left) source = buffer->left.get();
  else if (buffer->stereo && stereoMode == 2 && buffer->right) source = buffer->right.get();
  if (!Holds(source, x, y)) return false;
  float v[4];
  if (!ReadRaw(source, x, y, v)) {
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    return true;
  }
  out[0] = v[0];
  out[1] = v[1];
  out[2] = v[2];
  out[3] = source->type == OX_TYPE_RGBA ? v[3] : 0.0f;
  return true;
}

// Finds the image pixel under a screen point and reads its colour, its buffer value or both; a
// null pointer skips that reading. ix and iy are set only once the point has passed the tests
// against the area and the bitmap, so a caller must not use them after an early false.
bool IPRImageArea::SamplePixel(Int32 sx, Int32 sy, Int32& ix, Int32& iy, uint16_t* colour, float* value,
                               bool average) {
  // The samplers take the display lock first and the area lock second. Keep that order, since two
  // threads taking them in opposite orders could block each other.
  const std::unique_lock write(RenderContext::GetSharedDisplayData()->displayStateLock);
  const std::lock_guard guard(areaLock_);
  BaseBitmap* bitmap = GetDisplayBitmap();
  if (!bitmap) return false;
  const Int32 ox = static_cast<Int32>(offsetX_);
  const Int32 oy = static_cast<Int32>(offsetY_);
  if (sx < 0 || sx >= GetWidth() || sy < 0 || sy >= GetHeight()) return false;
  // Tests against the current offset and zoom. A bitmap 320 wide at zoom 1.5 and offset 10 covers
  // screen columns 10 to 489.
  if (sx < ox || sx >= ox + static_cast<Int32>(static_cast<float>(bitmap->GetBw()) * zoomScaled_)) return false;
  if (sy < oy || sy >= oy + static_cast<Int32>(static_cast<float>(bitmap->GetBh()) * zoomScaled_)) return false;
  const IprDrawnRect& screen = drawnScreenRect_;
  const IprDrawnRect& image = drawnImageRect_;
  // With both axes collapsed there is no drawing to map through. A single collapsed axis is
  // accepted, and map then returns its first image pixel.
  if (screen.x1 == screen.x0 && screen.y1 == screen.y0) return false;
  // Through the last drawing: the pixel under the cursor is the one shown there, also when the
  // offset or the zoom changed since. An axis drawn one pixel wide has no scale.
  const auto map = [](Int32 s, Int32 s0, Int32 s1, Int32 i0, Int32 i1) {
    if (s1 == s0 || i1 == i0) return i0;
    const float screenPerImage = static_cast<float>(s1 - s0) / static_cast<float>(i1 - i0);
    // With screen 100 to 500 showing image 0 to 200, the scale is 2, and screen 151 gives 51 / 2 =
    // 25.5, so pixel 25.
    return i0 + static_cast<Int32>(static_cast<float>(s - s0) / screenPerImage);
  };
  ix = map(sx, screen.x0, screen.x1, image.x0, image.x1);
  iy = map(sy, screen.y0, screen.y1, image.y0, image.y1);
  if (colour) colour[0] = colour[1] = colour[2] = colour[3] = 0;
  if (value) value[0] = value[1] = value[2] = value[3] = 0.0f;
  const bool hasAlpha = bitmap->GetInternalChannel() != nullptr;
  // The range tests above use the current offset and zoom but the mapping uses the last drawing,
  // so ix and iy can fall outside the bitmap. The 5 x 5 window also reaches past the edges.
  const auto inBitmap = [bitmap](Int32 x, Int32 y) {
    return x >= 0 && y >= 0 && x < bitmap->GetBw() && y < bitmap->GetBh();
  };
  // Loaded once, so that all samples of a mean come from the same buffer. It may be null, which
  // ReadBufferPixel answers with false.
  IPRBuffer* shown = current_.load();
  if (!average) {
    if (colour && inBitmap(ix, iy)) {
      bitmap->GetPixel(ix, iy, &colour[0], &colour[1], &colour[2]);
      colour[3] = static_cast<uint16_t>(hasAlpha ? bitmap->GetAlphaPixel(ix, iy) : 255);
    }
    // The result is now that of the value alone: false can come with a colour already filled in.
    if (value) return ReadBufferPixel(ix, iy, shown, value, stereoMode);
    return true;
  }
  // Counted apart because bitmap and buffer may differ in size. Pixels outside are left out of the
  // mean instead of counting as black: at the corner (0, 0) only 9 of the 25 positions contribute.
  Int32 colourCount = 0, valueCount = 0;
  float centre[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  for (Int32 y = iy - 2; y <= iy + 2; ++y) {
    for (Int32 x = ix - 2; x <= ix + 2; ++x) {
      if (colour && inBitmap(x, y)) {
        uint16_t r = 0, g = 0, b = 0;
        bitmap->GetPixel(x, y, &r, &g, &b);
        // The sums stay in the 16-bit output: 25 samples of at most 255 add up to 6375.
        colour[0] = static_cast<uint16_t>(colour[0] + r);
        colour[1] = static_cast<uint16_t>(colour[1] + g);
        colour[2] = static_cast<uint16_t>(colour[2] + b);
        ++colourCount;
      }
      float v[4];
      if (value && ReadBufferPixel(x, y, shown, v, stereoMode)) {
        value[0] += v[0];
        value[1] += v[1];
        value[2] += v[2];
        ++valueCount;
        // Alpha is not averaged: the value keeps that of the centre pixel, or 0 when the centre
        // could not be read.
        if (x == ix && y == iy) std::memcpy(centre, v, sizeof centre);
      }
    }
  }
  if (colourCount == 0 && valueCount == 0) return false;
  if (colour && colourCount) {
    for (int c = 0; c < 3; ++c) colour[c] = static_cast<uint16_t>(colour[c] / colourCount);
    colour[3] = static_cast<uint16_t>(hasAlpha && inBitmap(ix, iy) ? bitmap->GetAlphaPixel(ix, iy) : 255);
  }
  if (value && valueCount) {
    for (int c = 0; c < 3; ++c) value[c] /= static_cast<float>(valueCount);
    value[3] = centre[3];
  }
  return true;
}

// Returns the first channel of the depth buffer, or -1 when there is no buffer, no data or no such
// pixel. The position comes from ScreenToImage, not from the last drawn rectangles that
// SamplePixel uses.
float IPRImageArea::SampleDepth(Int32 sx, Int32 sy) {
  const std::unique_lock write(RenderContext::GetSharedDisplayData()->displayStateLock);
  const std::lock_guard guard(areaLock_);
  const IPRBuffer* depth = FindBuffer(AovNames::kDepth);
  if (!depth || !depth->hasData || !depth->pixels.data) return -1.0f;
  Int32 ix = 0, iy = 0;
  ScreenToImage(ix, iy, sx, sy, false);
  if (!Holds(depth, ix, iy)) return -1.0f;
  float v[4];
  if (!ReadRaw(depth, ix, iy, v)) return -1.0f;
  return v[0];
}

// Returns the id under the cursor. Since 0 is also returned on failure, only found tells a pixel
// that holds id 0 from one that could not be read.
uint32_t IPRImageArea::SampleObjectId(Int32 sx, Int32 sy, bool& found) {
  const std::unique_lock write(RenderContext::GetSharedDisplayData()->displayStateLock);
  const std::lock_guard guard(areaLock_);
  found = false;
  const IPRBuffer* ids = FindBufferById(IdBufferId());
  if (!ids || !ids->hasData || !ids->pixels.data) return 0;
  Int32 ix = 0, iy = 0;
  ScreenToImage(ix, iy, sx, sy, false);
  if (!Holds(ids, ix, iy)) return 0;
  const auto* p = static_cast<const unsigned char*>(ids->pixels.data) + ids->PixelOffset(ix, iy);
  uint32_t id = 0;
  switch (ids->type) {
    case OX_TYPE_INT:
    // Copies the bits unchanged. Going through the float of ReadRaw would turn id 16777217 into
    // 16777216.
    case OX_TYPE_UINT: std::memcpy(&id, p, 4); break;
    case OX_TYPE_FLOAT:
    case OX_TYPE_RGB:
    case OX_TYPE_VECTOR:
    case OX_TYPE_RGBA:
    case OX_TYPE_VECTOR2: {
      float f;
      std::memcpy(&f, p, 4);
      // Converting a negative, infinite, NaN or too large float to an unsigned integer is
      // undefined in C++, so such values become 0 first. Others lose their fraction: 7.9 gives 7.
      id = std::isfinite(f) && f >= 0.0f && f < 4294967296.0f ? static_cast<uint32_t>(f) : 0;
      break;
    }
    default: return 0;
  }
  found = true;
  return id;
}
