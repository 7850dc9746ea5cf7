// The trail object: a generator whose cache is one line object drawing, for every particle
// of its emitter, the path it flew over the last stretch of its life (a segment a particle,
// from the particle back), carrying a trail tag with the width and colour of every point.
#pragma once
#include <cstdint>
#include <vector>

#include "c4d.h"

namespace xparticles {

// A point of a trail as the trail tag holds it (16 bytes, the layout other plug-ins read).
struct TrailPoint {
  std::uint8_t unused[8] = {};
  float width = 0.0f;  // host units
  std::uint8_t red = 0, green = 0, blue = 0;
  std::uint8_t unused15 = 0;
};
static_assert(sizeof(TrailPoint) == 16);

class TrailTagData : public TagData {
public:
  static NodeData* Alloc() { return NewObjClear<TrailTagData>(); }
  Bool CopyTo(NodeData* dest, const GeListNode* snode, GeListNode* dnode, Int32 flags, AliasTrans* trans) const override;
  std::vector<TrailPoint> points;  // one a point of the tag's line, in its order
};

// The tag's plug-in object, null for anything else.
const TrailTagData* TrailTagOf(const BaseTag* tag);

class TrailData : public ObjectData {
public:
  static NodeData* Alloc() { return NewObjClear<TrailData>(); }
  Bool Init(GeListNode* node, Bool isCloneInit) override;
  BaseObject* GetVirtualObjects(BaseObject* op, const HierarchyHelp* hh) override;

private:
  // What the cache was built from: the line and its tag's records stay valid (other plug-ins
  // hold on to the records while they export a frame) until one of these changes.
  struct BuiltFrom {
    const BaseObject* emitter = nullptr;
    Float seconds = 0.0;
    UInt32 emitterDirty = 0, trailDirty = 0;
    bool operator==(const BuiltFrom&) const = default;
  };
  BuiltFrom _built;
};

}  // namespace xparticles
