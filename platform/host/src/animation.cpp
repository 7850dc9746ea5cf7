// Animation tracks. An element's tracks live in a table keyed by the element; the element
// drops them when it is destroyed (host_animation::ReleaseTracks).
#include "c4d_animation.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "animation_internal.h"

namespace {

// The map owns the tracks, so erasing an entry frees them. Keys are bare element addresses: an
// entry left behind would pass to a later element made at the same address.
struct TrackTable {
  std::mutex mutex;
  std::map<const BaseList2D*, std::vector<std::unique_ptr<CTrack>>> tracks;
};

TrackTable& Table() {
  static TrackTable* table = new TrackTable;  // outlives every element
  return *table;
}

// Orders ids level by level, by the id field alone. When all shared levels agree, the shorter one
// comes first: (1000) < (1000, 1) < (1001).
bool IdLess(const DescID& a, const DescID& b) {
  for (Int32 i = 0; i < std::min(a.GetDepth(), b.GetDepth()); ++i)
    if (a[i].id != b[i].id) return a[i].id < b[i].id;
  return a.GetDepth() < b.GetDepth();
}

}  // namespace

// The curve argument is ignored by all these setters; each writes straight into the key, so no
// curve has to be informed or locked.
void CKey::SetValue(CCurve*, Float value) { _value = value; }
void CKey::SetTimeLeft(CCurve*, const BaseTime& time) { _timeLeft = time; }
void CKey::SetTimeRight(CCurve*, const BaseTime& time) { _timeRight = time; }
void CKey::SetValueLeft(CCurve*, Float value) { _valueLeft = value; }
void CKey::SetValueRight(CCurve*, Float value) { _valueRight = value; }
void CKey::SetInterpolation(CCurve*, CINTERPOLATION interpolation) { _interpolation = interpolation; }
void CKey::SetTangentMode(CCurve*, UChar mode, Bool, Bool) { _tangentMode = mode; }
void CKey::SetBreakMode(CCurve*, UChar mode) { _breakMode = mode; }
void CKey::SetEaseMode(CCurve*, Int32 mode) { _easeMode = mode; }

// An index below zero or past the last key gives null instead of reading outside the vector.
CKey* CCurve::GetKey(Int32 index) const {
  return index >= 0 && index < GetKeyCount() ? _keys[static_cast<size_t>(index)].get() : nullptr;
}

// Keeps the keys sorted by time, at most one per time. With keys at 0, 10 and 20, adding 15
// inserts at index 2, while adding 10 again returns null. Later insertions shift indices, but key
// pointers stay valid because the vector moves only the owning pointers.
CKey* CCurve::AddKey(const BaseTime& time) {
  const auto at = std::lower_bound(_keys.begin(), _keys.end(), time,
                                   [](const std::unique_ptr<CKey>& key, const BaseTime& t) { return key->_time < t; });
  if (at != _keys.end() && (*at)->_time == time) return nullptr;
  auto key = std::make_unique<CKey>();
  key->_time = time;
  return _keys.insert(at, std::move(key))->get();
}

// The element is only checked for null. The new track belongs to the caller until
// InsertTrackSorted accepts it.
CTrack* CTrack::Alloc(BaseList2D* element, const DescID& id) { return element ? new CTrack(id) : nullptr; }

// For tracks that were never inserted: the table deletes its own, so freeing one of those here
// would delete it twice.
void CTrack::Free(CTrack*& track) {
  delete track;
  track = nullptr;
}

CCurve* CTrack::GetCurve(Bool create) {
  if (!_curve && create) _curve = std::make_unique<CCurve>();
  return _curve.get();
}

// The lock covers only the search. The returned track still belongs to the table and is gone after
// ReleaseTracks for its element.
CTrack* FindCTrack(const BaseList2D* element, const DescID& id) {
  TrackTable& table = Table();
  std::lock_guard lock(table.mutex);
  const auto it = table.tracks.find(element);
  if (it == table.tracks.end()) return nullptr;
  for (const auto& track : it->second)
    if (track->GetDescriptionID() == id) return track.get();
  return nullptr;
}

// Takes ownership only when it returns true. On false, for a null argument or an id the element
// already has, the caller still has to free the track.
Bool InsertTrackSorted(BaseList2D* element, CTrack* track) {
  if (!element || !track) return false;
  TrackTable& table = Table();
  std::lock_guard lock(table.mutex);
  auto& list = table.tracks[element];
  for (const auto& existing : list)
    if (existing->GetDescriptionID() == track->GetDescriptionID()) return false;
  const auto at = std::lower_bound(list.begin(), list.end(), track, [](const std::unique_ptr<CTrack>& a, const CTrack* b) {
    return IdLess(a->GetDescriptionID(), b->GetDescriptionID());
  });
  list.insert(at, std::unique_ptr<CTrack>(track));
  return true;
}

Int32 GetTrackCount(const BaseList2D* element) {
  TrackTable& table = Table();
  std::lock_guard lock(table.mutex);
  const auto it = table.tracks.find(element);
  return it == table.tracks.end() ? 0 : static_cast<Int32>(it->second.size());
}

namespace host_animation {
void ReleaseTracks(const BaseList2D* element) {
  TrackTable& table = Table();
  std::lock_guard lock(table.mutex);
  table.tracks.erase(element);
}
}  // namespace host_animation
