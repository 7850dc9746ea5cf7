// What a scatter object's points depend on: the object's own dirty stamp, the state of its
// surface, the positions of the objects its points turn towards, and the dirty stamps of its
// enabled effectors. Two states that differ mean the points must be generated anew.
#pragma once
#include <vector>

#include "c4d.h"
#include "plugin/scatter/ScatterSurfaceState.h"
#include "plugin/util/documents/NodeReferences.h"

class BaseDocument;
class BaseObject;

struct ScatterDependencyState {
  ObjectDirtyStamp self;
  ScatterSurfaceState surface;
  Vector upTarget;
  Vector faceTarget;
  Vector camera;
  Vector surfacePosition;
  std::vector<ObjectDirtyStamp> effectors;

  // Reads the state of the scatter object; returns the effector list's entry count.
  Int32 Capture(BaseObject* scatter, BaseDocument* doc);
  // True when anything differs.
  bool Differs(const ScatterDependencyState& other) const;
};
