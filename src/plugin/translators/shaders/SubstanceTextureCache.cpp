/*
 * Decides from dirty counts whether a cached texture is still current. Testing and marking both go
 * through GetKey, so a count stored by MarkWritten is found again by IsUpToDate as long as the
 * asset links the same object. The test uses find and adds no entry, while the mark creates or
 * overwrites one.
 */
#include "plugin/translators/shaders/SubstanceTextureCache.h"

#include "c4d_baselist.h"

namespace {

constexpr Int32 kLinkedObject = 999999;

std::uint32_t DirtyCount(const BaseList2D* key) { return key ? key->GetDirty(DIRTYFLAGS_ALL) : 0; }

}  // namespace

SubstanceTextureCache& SubstanceTextureCache::GetInstance() {
  static SubstanceTextureCache cache;
  return cache;
}

const BaseList2D* SubstanceTextureCache::GetKey(const BaseList2D* asset) {
  if (!asset) return nullptr;
  const BaseContainer* data = asset->GetDataInstance();
  BaseList2D* linked = data ? data->GetLink(kLinkedObject, asset->GetDocument(), Obase) : nullptr;
  return linked ? linked : asset;
}

bool SubstanceTextureCache::IsUpToDate(const BaseList2D* asset, Int32 channel) const {
  if (!asset) return true;
  const BaseList2D* key = GetKey(asset);
  const auto channels = _written.find(key);
  if (channels == _written.end()) return false;
  const auto written = channels->second.find(static_cast<std::uint32_t>(channel));
  return written != channels->second.end() && written->second == DirtyCount(key);
}

const BaseList2D* SubstanceTextureCache::MarkWritten(const BaseList2D* asset, Int32 channel, const std::string& path) {
  if (!asset) return nullptr;
  const BaseList2D* key = GetKey(asset);
  _written[key][static_cast<std::uint32_t>(channel)] = DirtyCount(key);
  // A path seen for the first time gets a null entry here, so no other writer is reported.
  const BaseList2D*& writer = _writers[path];
  const BaseList2D* other = writer && writer != key ? writer : nullptr;
  writer = key;
  return other;
}

// Locks the mutex itself, so a thread still holding Lock() must not call it: std::mutex is not
// recursive.
void SubstanceTextureCache::Clear() {
  const std::lock_guard lock(_mutex);
  _written.clear();
  _writers.clear();
}
