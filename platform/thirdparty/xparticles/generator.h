// The generator object: a copy of its first child at every living particle of the emitter it
// links, each copy carrying the id of its particle (parameter 1027527). The copies are listed
// youngest particle first, so a particle born since the last build moves every other copy one
// place on; readers that follow a copy across times match it by its particle id.
#pragma once
#include "c4d.h"

namespace xparticles {

class GeneratorData : public ObjectData {
public:
  static NodeData* Alloc() { return NewObjClear<GeneratorData>(); }
  BaseObject* GetVirtualObjects(BaseObject* op, const HierarchyHelp* hh) override;

private:
  // What the cache was built from; it is kept while none of these changes.
  struct BuiltFrom {
    const BaseObject* emitter = nullptr;
    const BaseObject* source = nullptr;
    Float seconds = 0.0;
    UInt32 emitterDirty = 0, generatorDirty = 0, sourceDirty = 0;
    bool operator==(const BuiltFrom&) const = default;
  };
  BuiltFrom _built;
};

}  // namespace xparticles
