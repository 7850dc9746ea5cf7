// What a scatter object's samplers were built from: the dirty stamps of the surface
// hierarchy, the selection name, the scatter mode and the surface's global matrix.
#pragma once
#include <vector>

#include "c4d.h"
#include "plugin/scatter/ScatterGeo.h"
#include "plugin/util/documents/NodeReferences.h"

struct ScatterSurfaceState {
  std::vector<ObjectDirtyStamp> stamps;
  String selection;
  ScatterMode mode = kScatterSurface;
  Matrix matrix;

  // Reads the state of a scatter object's surface; null resets to the empty state.
  void Update(BaseObject* scatter);
  void ResetToEmpty();
  // Whether a fresh state of the object equals this one.
  Bool Matches(BaseObject* scatter) const;
  Bool Equals(const ScatterSurfaceState& other) const;
  Bool Differs(const ScatterSurfaceState& other) const { return !Equals(other); }
  // Whether the object's global matrix (identity without one) equals the stored one exactly.
  Bool MatrixMatches(const BaseObject* object) const;
};

// The twelve values equal pairwise; a value that is not a number never matches.
Bool MatricesIdentical(const Matrix& a, const Matrix& b);
// The scatter object's surface link, resolved in its document (any object type).
BaseObject* GetScatterSurface(BaseObject* scatter);
