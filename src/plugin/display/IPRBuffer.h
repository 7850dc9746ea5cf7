// The interactive render's pixel stores: `IPRBitmap`, a block of pixels from the core's
// allocator with the rectangle changed since it was last taken, and `IPRBuffer`, the raw
// pixels of one renderer output (AOV) as the display driver delivers them, with eye buffers
// for stereo renders.
//
// Sizes are computed in 64 bits: a large image (11811 x 16700 pixels of 16 bytes) does not
// fit 32 bits. A block the allocator refuses stays null with its size recorded, a line is
// logged, and every copy checks for null data.
//
// Locks: an `IPRBitmap`'s lock guards its dirty rectangle only and is innermost: nothing
// else is locked while it is held. Render threads write pixels without a lock (buckets
// never overlap); the buffer list and sizes change only while no render writes them (the
// display data's write lock, or before a render begins).
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "c4d_types.h"
#include "ox/types.h"
#include "plugin/util/documents/RenderSettingsQueries.h"

struct IPRBitmap {
  IPRBitmap() = default;
  IPRBitmap(const IPRBitmap&) = delete;
  IPRBitmap& operator=(const IPRBitmap&) = delete;
  ~IPRBitmap() { Free(); }

  void* data = nullptr;  // core allocator, owned
  std::size_t size = 0;  // bytes of data (also when the allocation failed)
  PixelRect dirty;       // changed since it was last taken; guarded by lock
  std::mutex lock;

  // Frees the old block, allocates size bytes zeroed and empties dirty; false when the
  // allocator refused (data stays null, a line is logged).
  bool Allocate(std::size_t bytes);
  void Free();
  // Zeroes the pixels (when allocated) and empties dirty.
  void Clear();
  void ResetDirty();
  // The dirty rectangle, emptied.
  PixelRect TakeDirtyRect();
  void AddDirty(const PixelRect& rect);
};

// Byte size of width x height pixels of bytesPerPixel, 0 for negative sizes.
std::size_t IprPixelBytes(Int32 width, Int32 height, std::size_t bytesPerPixel);

class IPRBuffer {
 public:
  // Allocates when width and height are both non-zero.
  IPRBuffer(const char* name, uint8_t type, Int32 width, Int32 height);
  IPRBuffer(const IPRBuffer&) = delete;
  IPRBuffer& operator=(const IPRBuffer&) = delete;
  ~IPRBuffer();

  // Stores the size, reallocates the pixels zeroed (and the eye buffers'); false when an
  // allocation failed.
  bool Allocate(Int32 newWidth, Int32 newHeight);
  // Zeroes the pixels and empties dirty, on the eye buffers too.
  void Clear();
  // On: creates the missing eye buffers; off: deletes both.
  void SetStereo(bool on);
  uint8_t GetType() const { return type; }
  // 4 for RGBA, else 3.
  Int32 GetChannelCount() const { return type == OX_TYPE_RGBA ? 4 : 3; }
  // Bytes per pixel of the type.
  std::size_t PixelSize() const;
  // Byte offset of pixel (x, y); the caller keeps (x, y) inside the buffer.
  std::size_t PixelOffset(Int32 x, Int32 y) const;

  Int32 id = 0;  // |djb2(name)|
  std::string name;
  uint8_t type = OX_TYPE_RGBA;
  uint8_t layerFlag = 0;
  Int32 width = 0;
  Int32 height = 0;
  IPRBitmap pixels;
  std::atomic<bool> hasData{false};
  // Whether the view holds this buffer's pixels: cleared by the window on the main thread (a new
  // display transform), read and set by the redraws of the render's threads.
  std::atomic<bool> shown{false};
  bool stereo = false;
  std::unique_ptr<IPRBuffer> left;
  std::unique_ptr<IPRBuffer> right;
};
