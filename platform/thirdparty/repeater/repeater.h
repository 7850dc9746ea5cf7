// The repeater object: a generator that makes no geometry of its own, whose copies of its
// first child a renderer draws from the answers to its instancer requests: the number of
// copies (1058), the prototype of each (1059, the first child) and, per motion key, their
// matrices and visibility (1060). Every answered array is made with the array form of new
// and passes to the asker.
#pragma once
#include "c4d.h"

namespace repeater {

struct RepeaterData : ObjectData {
  static NodeData* Alloc() { return NewObjClear<RepeaterData>(); }
  Bool Init(GeListNode* node, Bool isCloneInit) override;
  Bool Message(GeListNode* node, Int32 type, void* data) override;
  BaseObject* GetVirtualObjects(BaseObject* op, const HierarchyHelp* hh) override;
};

}  // namespace repeater
