// A point in time as a fraction of seconds: numerator / denominator.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_types.h"

class BaseTime {
public:
  BaseTime() = default;
  explicit BaseTime(Float64 seconds) : _num(seconds), _den(1.0) {}
  // numerator / denominator seconds; BaseTime(frame, fps) is that frame at that frame rate.
  BaseTime(Float64 numerator, Float64 denominator) : _num(numerator), _den(denominator != 0.0 ? denominator : 1.0) {}

  Float64 GetNumerator() const { return _num; }
  Float64 GetDenominator() const { return _den; }
  Float64 Get() const { return _num / _den; }
  // The frame at a frame rate (rounded down, with a small tolerance for inexact fractions).
  Int32 GetFrame(Float64 fps) const;

  BaseTime operator+(const BaseTime& o) const { return BaseTime(Get() + o.Get()); }
  BaseTime operator-(const BaseTime& o) const { return BaseTime(Get() - o.Get()); }
  friend Bool operator==(const BaseTime& a, const BaseTime& b) { return a._num * b._den == b._num * a._den; }
  friend Bool operator!=(const BaseTime& a, const BaseTime& b) { return !(a == b); }
  friend Bool operator<(const BaseTime& a, const BaseTime& b) { return a.Get() < b.Get(); }
  friend Bool operator>(const BaseTime& a, const BaseTime& b) { return b < a; }
  friend Bool operator<=(const BaseTime& a, const BaseTime& b) { return !(b < a); }
  friend Bool operator>=(const BaseTime& a, const BaseTime& b) { return !(a < b); }

private:
  Float64 _num = 0.0;
  Float64 _den = 1.0;
};
#pragma GCC visibility pop
