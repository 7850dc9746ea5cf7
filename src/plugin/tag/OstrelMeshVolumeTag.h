// The mesh-volume tag (1039470): the polygon object it sits on (or any polygon object below
// it) renders as a volume, with this step size and padding in scene units.
#pragma once
#include "c4d.h"
#include "plugin/util/documents/MeshVolumeTagIds.h"

class OstrelMeshVolumeTag : public TagData {
public:
  static NodeData* Alloc() { return NewObjClear<OstrelMeshVolumeTag>(); }

  Bool Init(GeListNode* node, Bool isCloneInit) override;
  void Free(GeListNode*) override {}
  Bool Read(GeListNode* node, HyperFile* hf, Int32 level) override;
};
