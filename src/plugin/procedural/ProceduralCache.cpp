/*
 * Previews, boxes and length units are each looked up in a map under its own lock and evaluated on
 * a miss. A box that the scene's text files do not give is computed from a preview content, so the
 * box path enters the content path through the helper that expects the content lock to be held.
 * Clear resets contents in place, so pointers to them stay valid, whereas releasing the last user,
 * removing a content or forgetting a key can delete them.
 */
#include "plugin/procedural/ProceduralCache.h"

#include <algorithm>

#include "plugin/procedural/ProceduralBoundsFiles.h"
#include "plugin/procedural/ProceduralPreviewLoader.h"
#include "plugin/util/core/OxSceneFiles.h"
#include "plugin/util/text/StringUtils.h"
#include "plugin/util/text/FileNames.h"

ProceduralContent* ProceduralCache::GetContent(BaseObject* object, const std::string& key,
                                               const ProceduralPreviewOptions& options, const void* user) {
  if (key.empty()) return nullptr;
  std::lock_guard lock(_contentMutex);
  ProceduralContent* content = GetContentLocked(object, key, options);
  if (content && user) content->AddUser(user);
  return content;
}

ProceduralContent* ProceduralCache::GetContentLocked(BaseObject* object, const std::string& key,
                                                     const ProceduralPreviewOptions& options) {
  auto& list = _contentsByKey[key];
  ProceduralContent* content = nullptr;
  for (const auto& candidate : list)
    if (candidate->MatchesOptions(options)) {
      content = candidate.get();
      break;
    }
  if (!content) {
    list.push_back(std::make_unique<ProceduralContent>(options));
    content = list.back().get();
  }
  // A content emptied by Clear keeps its place in the list and is refilled here, at the same
  // address and with its own options.
  if (!content->IsLoaded()) {
    (_loader ? _loader : &LoadProceduralPreview)(object, *content);
    // Set even when the loader collected nothing, so an empty result is not loaded again on every
    // request.
    content->SetLoaded(true);
  }
  return content;
}

bool ProceduralCache::GetBounds(BaseObject* object, const std::string& key, ProceduralBounds& out) {
  if (key.empty()) return false;
  std::lock_guard lock(_boundsMutex);
  ProceduralBounds& bounds = _boundsByKey[key];
  if (!bounds.valid) {
    bool found = false;
    if (EndsWith(key.c_str(), kSceneSuffix)) {
      // A failed reader leaves the entry untouched, so ComputeBounds, which extends the box it is
      // given, does not start from half-read numbers.
      found = ReadMetadataBounds(key, bounds) || ReadOsctocBounds(key, bounds);
    }
    if (!found) {
      // Lock order: bounds, then content.
      std::lock_guard contentLock(_contentMutex);
      ProceduralContent* content = GetContentLocked(object, key, ProceduralPreviewOptions());
      content->ComputeBounds(bounds);
      // Geometry loaded only for the box goes at once when no object shows it.
      if (!content->HasUsers()) content->Clear();
    }
    // Whichever way filled the box, later calls return the stored copy until Clear or ForgetKey.
    bounds.valid = true;
  }
  out = bounds;
  return true;
}

void ProceduralCache::ReleaseContent(ProceduralContent* content, const void* user) {
  if (!content) return;
  std::lock_guard lock(_contentMutex);
  content->RemoveUser(user);
  // Without users the content is deleted here, and the caller's pointer must not be used again.
  if (!content->HasUsers()) RemoveContentLocked(content);
}

void ProceduralCache::RemoveContent(ProceduralContent* content) {
  if (!content) return;
  std::lock_guard lock(_contentMutex);
  RemoveContentLocked(content);
}

void ProceduralCache::RemoveContentLocked(ProceduralContent* content) {
  std::unique_ptr<ProceduralContent> owned;
  for (auto& [key, list] : _contentsByKey) {
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == content; });
    if (it == list.end()) continue;
    // Ownership is taken before the slot is erased, so the object outlives the search and is
    // deleted on return, still under the caller's lock.
    if (!owned) owned = std::move(*it);
    list.erase(it);
  }
}

// The two locks are taken one after the other, not nested. A content still in use survives, and
// its key with it.
void ProceduralCache::ForgetKey(const std::string& key) {
  {
    std::lock_guard lock(_boundsMutex);
    _boundsByKey.erase(key);
  }
  std::lock_guard lock(_contentMutex);
  auto found = _contentsByKey.find(key);
  if (found == _contentsByKey.end()) return;
  auto& list = found->second;
  list.erase(std::remove_if(list.begin(), list.end(), [](const auto& c) { return !c->HasUsers(); }), list.end());
  if (list.empty()) _contentsByKey.erase(found);
}

void ProceduralCache::Clear() {
  {
    std::lock_guard lock(_boundsMutex);
    for (auto& [key, bounds] : _boundsByKey) bounds = ProceduralBounds();
    // Advanced while the boxes are still locked, so no GetBounds can run between the reset and the
    // new number.
    ++_generation;
  }
  {
    std::lock_guard lock(_contentMutex);
    for (auto& [key, list] : _contentsByKey)
      for (auto& content : list) content->Clear();
  }
  std::lock_guard lock(_unitsMutex);
  _unitsByPath.clear();
}

float ProceduralCache::GetMetersPerUnit(const std::string& path) {
  if (path.empty()) return 0.0f;
  std::lock_guard lock(_unitsMutex);
  auto it = _unitsByPath.find(path);
  if (it != _unitsByPath.end()) return it->second;
  float value = 1.0f;
  // Only a successful read is stored; otherwise the next call tries the file again.
  if (ReadSceneUnitsInMeters(path, value, false)) _unitsByPath[path] = value;
  return value;
}

// Null brings back the default loader. Contents already loaded keep their geometry.
void ProceduralCache::SetLoader(Loader loader) {
  std::lock_guard lock(_contentMutex);
  _loader = loader;
}

size_t ProceduralCache::GetContentCount(const std::string& key) {
  std::lock_guard lock(_contentMutex);
  auto found = _contentsByKey.find(key);
  return found == _contentsByKey.end() ? 0 : found->second.size();
}

ProceduralCache& GetProceduralCache() {
  static ProceduralCache cache;
  return cache;
}

float GetSceneMetersPerUnitCached(const std::string& path) { return GetProceduralCache().GetMetersPerUnit(path); }
