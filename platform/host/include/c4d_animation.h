// Animation tracks of an element: a track per animated parameter (addressed by its
// description id), its curve, and the curve's keys in time order.
#pragma once
#pragma GCC visibility push(default)
#include <memory>
#include <vector>

#include "c4d_baselist.h"
#include "c4d_basetime.h"

class CCurve;

// Interpolations of a key.
enum CINTERPOLATION : Int32 { CINTERPOLATION_SPLINE = 1, CINTERPOLATION_LINEAR = 2, CINTERPOLATION_STEP = 3 };

class CKey {
public:
  BaseTime GetTime() const { return _time; }
  Float GetValue() const { return _value; }
  void SetValue(CCurve* curve, Float value);
  BaseTime GetTimeLeft() const { return _timeLeft; }
  BaseTime GetTimeRight() const { return _timeRight; }
  void SetTimeLeft(CCurve* curve, const BaseTime& time);
  void SetTimeRight(CCurve* curve, const BaseTime& time);
  Float GetValueLeft() const { return _valueLeft; }
  Float GetValueRight() const { return _valueRight; }
  void SetValueLeft(CCurve* curve, Float value);
  void SetValueRight(CCurve* curve, Float value);
  CINTERPOLATION GetInterpolation() const { return _interpolation; }
  void SetInterpolation(CCurve* curve, CINTERPOLATION interpolation);
  // Further per-key modes: how the tangents follow the neighbours (with whether the change
  // keeps the tangent lengths and angles), whether the tangents are broken, and the ease.
  UChar GetTangentMode() const { return _tangentMode; }
  void SetTangentMode(CCurve* curve, UChar mode, Bool keepLength, Bool keepAngle);
  UChar GetBreakMode() const { return _breakMode; }
  void SetBreakMode(CCurve* curve, UChar mode);
  Int32 GetEaseMode() const { return _easeMode; }
  void SetEaseMode(CCurve* curve, Int32 mode);

private:
  friend class CCurve;
  BaseTime _time;
  Float _value = 0.0;
  BaseTime _timeLeft;
  BaseTime _timeRight;
  Float _valueLeft = 0.0;
  Float _valueRight = 0.0;
  CINTERPOLATION _interpolation = CINTERPOLATION_SPLINE;
  UChar _tangentMode = 0;
  UChar _breakMode = 0;
  Int32 _easeMode = 0;
};

class CCurve {
public:
  Int32 GetKeyCount() const { return static_cast<Int32>(_keys.size()); }
  CKey* GetKey(Int32 index) const;
  // A new key at the time, among the keys in time order; null when a key is there already.
  CKey* AddKey(const BaseTime& time);

private:
  std::vector<std::unique_ptr<CKey>> _keys;
};

class CTrack {
public:
  // A track of the element's parameter (not yet inserted); null without an element.
  static CTrack* Alloc(BaseList2D* element, const DescID& id);
  static void Free(CTrack*& track);
  const DescID& GetDescriptionID() const { return _id; }
  // The curve; with create false, null while the track has none.
  CCurve* GetCurve(Bool create = true);

private:
  explicit CTrack(const DescID& id) : _id(id) {}
  DescID _id;
  std::unique_ptr<CCurve> _curve;
};

// The element's track of that parameter, or null.
CTrack* FindCTrack(const BaseList2D* element, const DescID& id);
// Inserts the track among the element's tracks, ordered by description id; the element owns
// it from then on. False (and the track stays the caller's) when the element already has a
// track of that id.
Bool InsertTrackSorted(BaseList2D* element, CTrack* track);
Int32 GetTrackCount(const BaseList2D* element);
#pragma GCC visibility pop
