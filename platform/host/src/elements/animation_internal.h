// Internal services of the animation tracks shared by the host's units.
#pragma once
#include <vector>

#include "c4d_basetime.h"

// The SDK's classes keep the visibility their own headers give them, whichever header a unit
// includes first.
#pragma GCC visibility push(default)
class BaseList2D;
class CCurve;
class CTrack;
#pragma GCC visibility pop

namespace host_animation {
// Frees the element's tracks (called as the element is destroyed).
void ReleaseTracks(const BaseList2D* element);
// Gives the copy of an element copies of the original's tracks (its own are dropped first).
void CopyTracks(const BaseList2D* from, BaseList2D* to);
// The element's tracks in id order.
std::vector<CTrack*> TracksOf(const BaseList2D* element);
// Sets every animated parameter of the element to its track's value at that time.
void AnimateElement(BaseList2D* element, const BaseTime& time);
// The curve's value at that time: the first or last key's value outside the keys, else by the
// earlier key's interpolation (step, linear, or the Bezier segment its tangents span).
Float EvaluateCurve(const CCurve& curve, const BaseTime& time);
}  // namespace host_animation
