/*
 * Keeps the interactive render's pixels in zeroed blocks, each with a rectangle that collects
 * changes until a reader takes it. A buffer turns its pixel type and size into a byte count and
 * passes size, type and clearing on to its eye buffers, so all three stay alike. Only the dirty
 * rectangle is locked here; the pixels and sizes rely on the callers' own order.
 */
#include "plugin/display/IPRBuffer.h"

#include <cstring>
#include <limits>

#include "ox/memory.h"
#include "plugin/util/ids/HashName.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/core/OxValueTypes.h"

std::size_t IprPixelBytes(Int32 width, Int32 height, std::size_t bytesPerPixel) {
  if (width <= 0 || height <= 0) return 0;
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // Dividing first finds an overflow without causing one. The result is then the largest size,
  // which the allocator refuses, rather than a small wrapped number that later writes would
  // overrun.
  if (bytesPerPixel && pixels > std::numeric_limits<std::size_t>::max() / bytesPerPixel)
    return std::numeric_limits<std::size_t>::max();
  return pixels * bytesPerPixel;
}

bool IPRBitmap::Allocate(std::size_t bytes) {
  // The old block goes first, so two large images never need memory together; on failure the old
  // pixels are lost too.
  Free();
  size = bytes;
  bool allocated = true;
  if (bytes) {
    data = OxMalloc(bytes);
    if (data) {
      std::memset(data, 0, bytes);
    } else {
      LogError("Failed to allocate %zu bytes for the interactive render's image", bytes);
      allocated = false;
    }
  }
  ResetDirty();
  return allocated;
}

void IPRBitmap::Free() {
  if (data) OxFree(data);
  data = nullptr;
}

void IPRBitmap::Clear() {
  if (data) std::memset(data, 0, size);
  ResetDirty();
}

void IPRBitmap::ResetDirty() {
  const std::lock_guard guard(lock);
  dirty.SetEmpty();
}

PixelRect IPRBitmap::TakeDirtyRect() {
  const std::lock_guard guard(lock);
  // Copying and emptying under one lock means a rectangle added by another thread lands either in
  // this result or in the next one.
  PixelRect taken = dirty;
  dirty.SetEmpty();
  return taken;
}

void IPRBitmap::AddDirty(const PixelRect& rect) {
  const std::lock_guard guard(lock);
  PixelRect::Union(dirty, dirty, rect);
}

IPRBuffer::IPRBuffer(const char* bufferName, uint8_t bufferType, Int32 bufferWidth, Int32 bufferHeight)
    : id(static_cast<Int32>(HashName(bufferName))),
      name(bufferName ? bufferName : ""),
      type(bufferType),
      width(bufferWidth),
      height(bufferHeight) {
  if (bufferWidth != 0 && bufferHeight != 0) Allocate(bufferWidth, bufferHeight);
}

IPRBuffer::~IPRBuffer() = default;

std::size_t IPRBuffer::PixelSize() const { return PixelTypeSize(type); }

std::size_t IPRBuffer::PixelOffset(Int32 x, Int32 y) const {
  // In a buffer 640 pixels wide, pixel (10, 2) is number 1290, at byte 20640 with 16 bytes per
  // pixel.
  return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * PixelSize();
}

bool IPRBuffer::Allocate(Int32 newWidth, Int32 newHeight) {
  width = newWidth;
  height = newHeight;
  bool allocated = pixels.Allocate(IprPixelBytes(newWidth, newHeight, PixelSize()));
  for (IPRBuffer* eye : {left.get(), right.get()}) {
    if (!eye) continue;
    eye->type = type;
    // The eye's call stands before the && so that it still runs after an earlier failure.
    allocated = eye->Allocate(newWidth, newHeight) && allocated;
  }
  return allocated;
}

void IPRBuffer::Clear() {
  pixels.Clear();
  if (left) left->Clear();
  if (right) right->Clear();
}

void IPRBuffer::SetStereo(bool on) {
  stereo = on;
  if (!on) {
    left.reset();
    right.reset();
    return;
  }
  // A new eye takes the current size and allocates itself; one made while the size is zero gets
  // its pixels at the next Allocate.
  if (!left) left = std::make_unique<IPRBuffer>(name.c_str(), type, width, height);
  if (!right) right = std::make_unique<IPRBuffer>(name.c_str(), type, width, height);
}
