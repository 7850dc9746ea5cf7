// The mesh-light tag (1032418): the polygon object it sits on renders as a renderer mesh
// light. The tag holds the parameters of the "mesh_light" and "color_correct" entries and the
// light settings every renderer light has (group, colour temperature, links, filters, the
// emission of the visible surface: LightSettingIds.h); the mesh-light translator reads them from
// its container.
#pragma once
#include "c4d.h"
#include "plugin/util/documents/LightSettingIds.h"

class OstrelMeshLightTag : public TagData {
public:
  static NodeData* Alloc() { return NewObjClear<OstrelMeshLightTag>(); }

  Bool Init(GeListNode* node, Bool isCloneInit) override;
  Bool Read(GeListNode* node, HyperFile* hf, Int32 level) override;
  Bool Message(GeListNode* node, Int32 type, void* data) override;
  Bool GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const override;
  Bool GetDParameter(const GeListNode* node, const DescID& id, GeData& data, DESCFLAGS_GET& flags) const override;
  Bool SetDParameter(GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_SET& flags) override;
  Bool GetDEnabling(const GeListNode* node, const DescID& id, const GeData& data, DESCFLAGS_ENABLE flags,
                    const BaseContainer* itemdesc) const override;
  EXECUTIONRESULT Execute(BaseTag* tag, BaseDocument* doc, BaseObject* op, BaseThread* bt, Int32 priority,
                          EXECUTIONFLAGS flags) override;
};
