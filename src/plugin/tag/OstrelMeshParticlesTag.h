// The mesh-particles tag (1036721): the polygon object it sits on (or any polygon object
// below it) renders as a renderer "points" node. The points translator reads the "points"
// entry's parameters, the radius and orientation settings below and the point-shape block.
#pragma once
#include "c4d.h"

enum : Int32 {
  MESH_PARTICLES_RADIUS_MODE = 1100,  // Int32: 0 unchanged, 1 random, 2 vertex map, 3 polygon area
  MESH_PARTICLES_RADIUS_SEED = 1101,
  MESH_PARTICLES_RADIUS_MAP = 1102,     // link: vertex map
  MESH_PARTICLES_ORIENT_MODE = 1103,    // Int32: 1 random, 2 three vertex maps, 3 phong tag
  MESH_PARTICLES_ORIENT_SEED = 1104,
  MESH_PARTICLES_ORIENT_MAP_X = 1106,   // links: vertex maps
  MESH_PARTICLES_ORIENT_MAP_Y = 1107,
  MESH_PARTICLES_ORIENT_MAP_Z = 1108,
  MESH_PARTICLES_DEFAULT_A = 1109,      // Int32, a default only
  MESH_PARTICLES_DEFAULT_LIST = 1110,   // linked-object list, a default only
  MESH_PARTICLES_DEFAULT_TEXT = 1111,   // String, a default only
};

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
