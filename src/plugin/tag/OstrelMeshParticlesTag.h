// The mesh-particles tag (1036721): the polygon object it sits on (or any polygon object
// below it) renders as a renderer "points" node. The points translator reads the "points"
// entry's parameters, the radius and orientation settings below and the point-shape block.
#pragma once
#include "c4d.h"
#include "plugin/util/documents/MeshParticlesTagIds.h"

class OstrelMeshParticlesTag : public TagData {
public:
  static NodeData* Alloc() { return NewObjClear<OstrelMeshParticlesTag>(); }

  Bool Init(GeListNode* node, Bool isCloneInit) override;
  void Free(GeListNode*) override {}
  Bool Read(GeListNode* node, HyperFile* hf, Int32 level) override;
  Bool Message(GeListNode* node, Int32 type, void* data) override;
  Bool GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const override;
  Bool GetDEnabling(const GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_ENABLE flags,
                    const BaseContainer* itemdesc) const override;
};
