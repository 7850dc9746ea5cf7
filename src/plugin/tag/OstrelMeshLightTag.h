// The mesh-light tag (1032418): the polygon object it sits on renders as a renderer mesh
// light. The tag holds the parameters of the "mesh_light" and "color_correct" entries and the
// light settings every renderer light has (group, colour temperature, links, filters, the
// emission of the visible surface); the mesh-light translator reads them from its container.
#pragma once
#include "c4d.h"

enum : Int32 {
  MESH_LIGHT_EMIT = 1100,             // Bool: the mesh is rendered as a visible emissive surface
  MESH_LIGHT_OVERRIDE = 1180348946,   // Bool: the surface has its own intensity and exposure
  MESH_LIGHT_INTENSITY = 1499165332,  // Float
  MESH_LIGHT_EXPOSURE = 696631096,    // Float, stops
  MESH_LIGHT_GROUP = 9011,            // String
  MESH_LIGHT_LINK_MODE = 100200,      // Int32
  MESH_LIGHT_LINKS = 100201,          // linked-object list
  MESH_LIGHT_USE_TEMPERATURE = 100100,
  MESH_LIGHT_TEMPERATURE = 100101,        // Int32 kelvin
  MESH_LIGHT_TEMPERATURE_COLOR = 100102,  // colour
  MESH_LIGHT_FILTERS = 100103,            // linked-object list
  MESH_LIGHT_ADD_FILTER = 100105,         // button
  MESH_LIGHT_ATTRIBUTES = 100106,         // String, a default only
  MESH_LIGHT_TEMPERATURE_MULTIPLY = 100108,
};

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
