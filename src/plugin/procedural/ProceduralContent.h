// The preview content of one procedural key and option set: the geometry collected from a
// universe into which the renderer expanded the procedural, and the objects that show it.
//
// Lifetimes: the geometry list is an immutable, counted snapshot. Clear swaps it out rather
// than deleting it in place, so a drawing thread that took a snapshot (GetGeometry) walks it
// safely while the main thread clears or releases the content. The content itself belongs
// to the procedural cache, which guards loading, users and removal with its content lock;
// the snapshot pointer has a small lock of its own.
#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <set>

#include "plugin/procedural/ProceduralGeometry.h"

using ProceduralGeometrySnapshot = std::shared_ptr<const ProceduralGeometryList>;

class ProceduralContent {
public:
  explicit ProceduralContent(const ProceduralPreviewOptions& options) : _options(options) {}

  // Fills the geometry from the universe's shape nodes (the procedural node itself left
  // out): shapes first, then the instances whose chain ends in a collected shape.
  void CollectGeometry(const OtNode* procedural, const OtUniverse* universe);
  // Drops the geometry (readers keep theirs) and both flags; users and options stay.
  void Clear();
  // Extends `out` by every geometry's box under its matrix; an empty content gives a valid
  // zero box.
  void ComputeBounds(ProceduralBounds& out) const;
  bool MatchesOptions(const ProceduralPreviewOptions& requested) const;

  ProceduralGeometrySnapshot GetGeometry() const;
  // Read by an object's own test of its content without the cache's lock, while the cache may
  // empty the content on another thread.
  bool IsLoaded() const { return _loaded.load(); }
  void SetLoaded(bool loaded) { _loaded = loaded; }
  bool GetFlag() const { return _flag; }
  void SetFlag(bool flag) { _flag = flag; }
  const ProceduralPreviewOptions& GetOptions() const { return _options; }

  // Users: the objects (by their stable ids) that show this content.
  void AddUser(const void* user) { _users.insert(user); }
  void RemoveUser(const void* user) { _users.erase(user); }
  bool HasUsers() const { return !_users.empty(); }

private:
  mutable std::mutex _geometryMutex;  // guards the snapshot pointer only
  ProceduralGeometrySnapshot _geometry;
  std::atomic<bool> _loaded = false;
  bool _flag = false;
  std::set<const void*> _users;
  ProceduralPreviewOptions _options;
};
