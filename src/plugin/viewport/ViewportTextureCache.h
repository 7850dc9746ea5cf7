// The image files that viewport shading and the node-material previews sample, loaded once
// per file (and per size and variant for scaled requests) and kept for the life of the
// process until someone clears the cache: the flush-caches command, the core message 112008
// and the plug-in's end. Any thread; one lock guards every operation, file loading included,
// so two threads asking for the same uncached file load it once.
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "c4d.h"

class ViewportTextureCache {
public:
  // Bitmaps are shared: one handed out stays valid for its holder after a clear.
  using Bitmap = std::shared_ptr<BaseBitmap>;

  ViewportTextureCache();
  ~ViewportTextureCache();
  ViewportTextureCache(const ViewportTextureCache&) = delete;
  ViewportTextureCache& operator=(const ViewportTextureCache&) = delete;

  // The file's bitmap (key: the path itself); null when the file cannot be loaded, which is
  // not remembered (the next request tries again).
  Bitmap GetBitmap(const std::string& path);
  // The file at exactly width x height (scaled when its size differs, keeping proportions
  // unless nprop), converted to the host's linear RGB profile when linear is asked for. Key:
  // path "|" width "x" height, then "|linear", "|nprop" as asked.
  Bitmap GetScaledBitmap(const std::string& path, Int32 width, Int32 height, bool linear, bool nprop);
  // Drops every cached bitmap.
  void Clear();
  size_t Size() const;

  static std::string ScaledKey(const std::string& path, Int32 width, Int32 height, bool linear, bool nprop);

private:
  static Bitmap Load(const std::string& path);

  mutable std::mutex _mutex;
  std::unordered_map<std::string, Bitmap> _bitmaps;
};

// The process-wide cache.
ViewportTextureCache& GetViewportTextureCache();
