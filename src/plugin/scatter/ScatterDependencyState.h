// What a scatter object's points depend on, as dirty stamps: the object itself (its
// settings and place), every object its settings link to, the objects of its in/exclude
// list (2009) and, when its points follow the render view's camera (214 = 2), that camera.
// Two states that differ mean the points must be generated anew.
#pragma once
#include <vector>

#include "c4d.h"
#include "plugin/util/NodeReferences.h"

class BaseDocument;
class BaseList2D;
class BaseObject;

struct ScatterDependencyState {
  ObjectDirtyStamp self;
  std::vector<ObjectDirtyStamp> dependencies;

  void Capture(BaseObject* scatter, BaseDocument* doc);
  // 0 when equal, 4 when anything differs.
  Int32 Differs(const ScatterDependencyState& other) const;
};
