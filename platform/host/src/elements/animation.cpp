// Animation tracks. An element's tracks live in a table keyed by the element; the element
// drops them when it is destroyed (host_animation::ReleaseTracks).
#include "c4d_animation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "animation_internal.h"

namespace {

// Holds the animation tracks of all elements in one table guarded by a mutex, and computes the
// values their curves have at a given time. InsertTrackSorted hands a track over to the table,
// which keeps each element's list sorted by id with no id twice. Lookups return plain pointers
// that the table still owns and that end with ReleaseTracks or when CopyTracks replaces the list.
// Since the key is the element's address, tracks must be released with the element, or a new
// element at that address would inherit them.
struct TrackTable {
  std::mutex mutex;
  std::map<const BaseList2D*, std::vector<std::unique_ptr<CTrack>>> tracks;
};

TrackTable& Table() {
  static TrackTable* table = new TrackTable;  // outlives every element
  return *table;
}

// Compares level by level, and a shorter id sorts before a longer one it begins: (1000), then
// (1000, 5), then (1001).
bool IdLess(const DescID& a, const DescID& b) {
  for (Int32 i = 0; i < std::min(a.GetDepth(), b.GetDepth()); ++i)
    if (a[i].id != b[i].id) return a[i].id < b[i].id;
  return a.GetDepth() < b.GetDepth();
}

}  // namespace

// These setters only store their value; the curve argument is not used. None touches the key's
// time, on which the order of the curve's keys rests.
void CKey::SetValue(CCurve*, Float value) { _value = value; }
void CKey::SetTimeLeft(CCurve*, const BaseTime& time) { _timeLeft = time; }
void CKey::SetTimeRight(CCurve*, const BaseTime& time) { _timeRight = time; }
void CKey::SetValueLeft(CCurve*, Float value) { _valueLeft = value; }
void CKey::SetValueRight(CCurve*, Float value) { _valueRight = value; }
void CKey::SetInterpolation(CCurve*, CINTERPOLATION interpolation) { _interpolation = interpolation; }
void CKey::SetTangentMode(CCurve*, UChar mode, Bool, Bool) { _tangentMode = mode; }
void CKey::SetBreakMode(CCurve*, UChar mode) { _breakMode = mode; }
void CKey::SetEaseMode(CCurve*, Int32 mode) { _easeMode = mode; }

CKey* CCurve::GetKey(Int32 index) const {
  return index >= 0 && index < GetKeyCount() ? _keys[static_cast<size_t>(index)].get() : nullptr;
}

// Keys stay sorted by time: with keys at 0, 1 and 3, a key at 2 goes in before 3. A time already
// taken gives null, not the existing key. The returned pointer survives later insertions, because
// the vector moves only the owning pointers.
CKey* CCurve::AddKey(const BaseTime& time) {
  const auto at = std::lower_bound(_keys.begin(), _keys.end(), time,
                                   [](const std::unique_ptr<CKey>& key, const BaseTime& t) { return key->_time < t; });
  if (at != _keys.end() && (*at)->_time == time) return nullptr;
  auto key = std::make_unique<CKey>();
  key->_time = time;
  return _keys.insert(at, std::move(key))->get();
}

// The element is only checked for null. The track belongs to the caller until InsertTrackSorted
// accepts it.
CTrack* CTrack::Alloc(BaseList2D* element, const DescID& id) { return element ? new CTrack(id) : nullptr; }

// Only for tracks the table has not taken over; one it owns would be deleted a second time later.
void CTrack::Free(CTrack*& track) {
  delete track;
  track = nullptr;
}

CCurve* CTrack::GetCurve(Bool create) {
  if (!_curve && create) _curve = std::make_unique<CCurve>();
  return _curve.get();
}

CTrack* FindCTrack(const BaseList2D* element, const DescID& id) {
  TrackTable& table = Table();
  std::lock_guard lock(table.mutex);
  const auto it = table.tracks.find(element);
  if (it == table.tracks.end()) return nullptr;
  for (const auto& track : it->second)
    if (track->GetDescriptionID() == id) return track.get();
  return nullptr;
}

// On true the table owns the track; on false, for null or an id already present, it stays with the
// caller.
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
// The list is a snapshot, but the tracks in it are the table's own.
std::vector<CTrack*> TracksOf(const BaseList2D* element) {
  TrackTable& table = Table();
  std::lock_guard lock(table.mutex);
  std::vector<CTrack*> tracks;
  if (const auto it = table.tracks.find(element); it != table.tracks.end())
    for (const auto& track : it->second) tracks.push_back(track.get());
  return tracks;
}
}  // namespace host_animation

namespace {

// The Bezier segment between two keys: x is time, y value; the left key's right tangent and
// the right key's left tangent are offsets from their keys.
Float BezierValue(const CKey& a, const CKey& b, Float t) {
  // The four control points: a key at each end and, between them, each key plus its tangent
  // offset.
  const Float x0 = a.GetTime().Get(), x3 = b.GetTime().Get();
  const Float x1 = x0 + a.GetTimeRight().Get(), x2 = x3 + b.GetTimeLeft().Get();
  const Float y0 = a.GetValue(), y3 = b.GetValue();
  const Float y1 = y0 + a.GetValueRight(), y2 = y3 + b.GetValueLeft();
  const auto at = [](Float p0, Float p1, Float p2, Float p3, Float u) {
    const Float v = 1.0 - u;
    return v * v * v * p0 + 3.0 * v * v * u * p1 + 3.0 * v * u * u * p2 + u * u * u * p3;
  };
  // Time grows along the segment while the tangents stay inside it: bisect for the parameter.
  Float lo = 0.0, hi = 1.0;
  // Each pass halves the range of the parameter. With zero tangents time and value share the same
  // weights, so keys of 0 and 10 one second apart give 2.5 after a quarter second, just like a
  // linear segment.
  for (int i = 0; i < 60; ++i) {
    const Float mid = 0.5 * (lo + hi);
    (at(x0, x1, x2, x3, mid) < t ? lo : hi) = mid;
  }
  return at(y0, y1, y2, y3, 0.5 * (lo + hi));
}

}  // namespace

namespace host_animation {
void ReleaseTracks(const BaseList2D* element) {
  TrackTable& table = Table();
  // The mutex is not recursive, so code running under it must not call back into functions that
  // lock the table.
  std::lock_guard lock(table.mutex);
  table.tracks.erase(element);
}

void CopyTracks(const BaseList2D* from, BaseList2D* to) {
  if (!from || !to || from == to) return;
  TrackTable& table = Table();
  std::lock_guard lock(table.mutex);
  std::vector<std::unique_ptr<CTrack>> copies;
  if (const auto it = table.tracks.find(from); it != table.tracks.end())
    for (const auto& track : it->second) {
      std::unique_ptr<CTrack> copy(CTrack::Alloc(to, track->GetDescriptionID()));
      if (const CCurve* curve = track->GetCurve(false)) {
        CCurve* copied = copy->GetCurve(true);
        // Assigning the whole key carries over value, tangents and modes; AddKey has only set the
        // time.
        for (Int32 i = 0; i < curve->GetKeyCount(); ++i)
          if (CKey* key = copied->AddKey(curve->GetKey(i)->GetTime())) *key = *curve->GetKey(i);
      }
      copies.push_back(std::move(copy));
    }
  // Either way the target's former tracks go. An element without tracks gets no empty entry.
  if (copies.empty())
    table.tracks.erase(to);
  else
    table.tracks[to] = std::move(copies);
}

Float EvaluateCurve(const CCurve& curve, const BaseTime& time) {
  const Int32 count = curve.GetKeyCount();
  if (count == 0) return 0.0;
  const Float t = time.Get();
  const CKey* first = curve.GetKey(0);
  const CKey* last = curve.GetKey(count - 1);
  // With a single key, this test and the next cover both sides of it, so the loop is not needed.
  if (t <= first->GetTime().Get()) return first->GetValue();
  if (t >= last->GetTime().Get()) return last->GetValue();
  for (Int32 i = 0; i + 1 < count; ++i) {
    const CKey& a = *curve.GetKey(i);
    const CKey& b = *curve.GetKey(i + 1);
    const Float ta = a.GetTime().Get(), tb = b.GetTime().Get();
    // Past this line ta <= t < tb, so the divisor below is positive. Linear example: 10 at 1 s and
    // 20 at 3 s give 10 + 10 * 1 / 2 = 15 at 2 s.
    if (t < ta || t >= tb) continue;
    switch (a.GetInterpolation()) {
      case CINTERPOLATION_STEP: return a.GetValue();
      case CINTERPOLATION_LINEAR: return a.GetValue() + (b.GetValue() - a.GetValue()) * (t - ta) / (tb - ta);
      default: return BezierValue(a, b, t);
    }
  }
  return last->GetValue();
}

void AnimateElement(BaseList2D* element, const BaseTime& time) {
  if (!element) return;
  // Ids and values are copied out, so setting a parameter may change the tracks without disturbing
  // the loop. Tracks without keys are skipped, which leaves their parameters alone instead of
  // setting them to the 0 of an empty curve.
  std::vector<std::pair<DescID, Float>> values;
  {
    TrackTable& table = Table();
    std::lock_guard lock(table.mutex);
    const auto it = table.tracks.find(element);
    if (it == table.tracks.end()) return;
    for (const auto& track : it->second)
      if (const CCurve* curve = track->GetCurve(false); curve && curve->GetKeyCount() > 0)
        values.emplace_back(track->GetDescriptionID(), EvaluateCurve(*curve, time));
  }
  // Outside the lock: setting a parameter may reach plug-in code.
  for (const auto& [id, value] : values) element->SetParameter(id, GeData(value), DESCFLAGS_SET_NONE);
}
}  // namespace host_animation
