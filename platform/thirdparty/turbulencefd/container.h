// The fluid container object: the simulation box, its cache folder and how it shades.
#pragma once
#include <string>

#include "c4d.h"

namespace turbulencefd {

class ContainerData : public ObjectData {
public:
  static NodeData* Alloc() { return NewObjClear<ContainerData>(); }
  Bool Init(GeListNode* node, Bool isCloneInit) override;
};

// Whether the object is a container.
bool IsContainer(const BaseObject* object);
// Its cache folder, a relative one taken from its document's folder; empty when it names none.
std::string CacheFolder(const BaseObject* container);
// The cache frame it shows: its document's frame plus its offset.
Int32 CacheFrame(const BaseObject* container);

}  // namespace turbulencefd
