// Test controls of hair objects, the hair video post and the sleep clock.
#pragma once
#pragma GCC visibility push(default)
#include <vector>
#include "c4d_hair.h"

namespace hosttest {
// The strands the hair library generates for a hair object: guides of `segments` segments
// whose points (segments + 1 per guide) and root UVs are given; with a material, the thickness
// runs from root to tip along each guide.
void SetHairStrands(const BaseObject* hair, Int32 segments, const std::vector<Vector>& points,
                    const std::vector<Vector>& rootUvs = {}, bool material = false, Float root = 0.0, Float tip = 0.0);
// The strands set for the hair object (points empty: false).
bool GetHairStrands(const BaseObject* hair, Int32& segments, std::vector<Vector>& points, bool& material, Float& root,
                    Float& tip);
// The object reports busy for that many more queries (and cannot be locked meanwhile).
void SetHairBusy(const BaseObject* hair, Int32 queries);
// Guides and material data the library handed out and not yet got back.
Int32 LiveHairAllocations();
// How often hair objects were executed through ExecuteObject.
Int32 HairExecutionCount();
// Appends an entry to the hair video post's list (the caller keeps guides and material).
void AddHairVideoPostEntry(BaseVideoPost* videoPost, const HairVideoPostEntry& entry);
void ResetHair();

// GeSleep advances a clock instead of sleeping while the fake clock is on.
void SetFakeSleepClock(bool on);
// The host's current thread count (GeGetCurrentThreadCount); 0 gives back the machine's.
void SetCurrentThreadCount(Int32 count);
Int64 SleptMilliseconds();
}  // namespace hosttest
#pragma GCC visibility pop
