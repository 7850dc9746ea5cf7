// What the procedural objects learn about their scene files, kept process-wide so that
// objects showing the same file at the same frame share it: per cache key (the resolved
// path with optional "|obj=" and "|frame=" parts, or an object's own key) the preview
// contents built with different options and the key's box; per file path the length unit.
// Emptied by the scene hook on document changes, by the scene exporter and at plug-in end.
//
// Threads: the host asks from its drawing and evaluation threads. Each map has its own
// lock; the bounds lock is taken before the content lock, and loading a content runs under
// the content lock (other threads asking for contents wait). Contents are owned here and
// deleted once no object uses them; their geometry is a counted snapshot (ProceduralContent)
// that Clear swaps out. Bounds are handed out as copies, stamped with the cache's
// generation, which Clear advances.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "plugin/procedural/ProceduralContent.h"

class BaseObject;

class ProceduralCache {
public:
  // Fills a content for an object (the preview loader by default; tests may replace it).
  using Loader = void (*)(BaseObject* object, ProceduralContent& content);

  // The loaded content of the key whose options match, made and loaded when missing; null
  // for an empty key. The caller adds itself as a user under the same call
  // (`user` not null) so that no release can remove the content in between.
  ProceduralContent* GetContent(BaseObject* object, const std::string& key, const ProceduralPreviewOptions& options,
                                const void* user = nullptr);
  // The key's box, evaluated on first use: ".osc" files from their metadata, then their
  // table of contents, else (and for every other key) from a preview loaded for it. False
  // for an empty key.
  bool GetBounds(BaseObject* object, const std::string& key, ProceduralBounds& out);
  // Takes `user` off the content; a content without users is removed and deleted.
  void ReleaseContent(ProceduralContent* content, const void* user);
  // Takes a content out of every key's list and deletes it.
  void RemoveContent(ProceduralContent* content);
  // Forgets a key: its box and its contents without users (an object's own key, when the
  // object goes).
  void ForgetKey(const std::string& key);
  // Every box reset and every content's geometry dropped (keys and users stay; the next
  // request loads again); the length units forgotten.
  void Clear();
  // Advanced by every Clear: a box copied under an older generation is stale.
  uint64_t GetGeneration() const { return _generation.load(); }

  // Metres per unit of a scene file: the stored value, else read from the file's metadata
  // and stored; 1.0 (not stored) when the file gives none, 0 for an empty path.
  float GetMetersPerUnit(const std::string& path);

  void SetLoader(Loader loader);
  // The number of contents of a key (tests and stress checks).
  size_t GetContentCount(const std::string& key);

private:
  ProceduralContent* GetContentLocked(BaseObject* object, const std::string& key,
                                      const ProceduralPreviewOptions& options);
  void RemoveContentLocked(ProceduralContent* content);

  std::mutex _boundsMutex;
  std::map<std::string, ProceduralBounds> _boundsByKey;
  std::mutex _contentMutex;
  std::map<std::string, std::vector<std::unique_ptr<ProceduralContent>>> _contentsByKey;
  Loader _loader = nullptr;
  std::mutex _unitsMutex;
  std::map<std::string, float> _unitsByPath;
  std::atomic<uint64_t> _generation{1};
};

ProceduralCache& GetProceduralCache();
// The procedural translator's entry: GetMetersPerUnit of the process-wide cache.
float GetSceneMetersPerUnitCached(const std::string& path);
