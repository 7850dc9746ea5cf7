// The process-wide record of the Substance textures written to the cache folder: for each
// asset and output channel, the asset's dirty count when the channel's file was written, so
// that a file is written again only when the asset changed (or the file is gone). An asset
// that links an object under 999999 is keyed by that object.
//
// Locking: one mutex guards the records. A caller that tests, writes and marks a file holds
// it throughout through Lock(), so one (asset, channel) file is never written twice at once
// nor read half written; it also serialises every Substance save of the process.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "c4d.h"

// The folder of the exported Substance textures, under the document's folder or the user's:
// tex/substance_cache.
inline constexpr const char* kSubstanceTextureFolder = "tex";
inline constexpr const char* kSubstanceCacheFolder = "substance_cache";

class SubstanceTextureCache {
public:
  static SubstanceTextureCache& GetInstance();

  std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(_mutex); }
  // The record's key of an asset: the object it links under 999999, else the asset.
  static const BaseList2D* GetKey(const BaseList2D* asset);
  // True for a null asset; otherwise whether the channel's file was written at the key's
  // current dirty count. The caller holds the lock.
  bool IsUpToDate(const BaseList2D* asset, Int32 channel) const;
  // Records the key's current dirty count for the channel, and that the asset wrote path.
  // Answers the key of another asset that wrote the same path before (null when none). The
  // caller holds the lock.
  const BaseList2D* MarkWritten(const BaseList2D* asset, Int32 channel, const std::string& path);
  // Forgets every record (the files stay on disk).
  void Clear();

private:
  SubstanceTextureCache() = default;
  std::mutex _mutex;
  std::unordered_map<const BaseList2D*, std::unordered_map<std::uint32_t, std::uint32_t>> _written;
  std::unordered_map<std::string, const BaseList2D*> _writers;  // file -> key that wrote it last
};
