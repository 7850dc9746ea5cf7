// The emitter object: its settings and the particles it holds at the document's time.
#pragma once
#include <mutex>
#include <vector>

#include "c4d.h"
#include "particles.h"

namespace xparticles {

class EmitterData : public ObjectData {
public:
  static NodeData* Alloc() { return NewObjClear<EmitterData>(); }
  Bool Init(GeListNode* node, Bool isCloneInit) override;

  // The particles at the time of the emitter's document, worked out again only when the
  // time, the settings or the emitter's place changed since the last call.
  const std::vector<XPParticle>& Particles(const BaseObject* emitter);

private:
  std::mutex _mutex;
  std::vector<XPParticle> _particles;
  bool _valid = false;
  Float _seconds = 0.0;
  UInt32 _dirty = 0;
};

// The emitter's plug-in object, null for anything else.
EmitterData* EmitterOf(const BaseObject* object);

}  // namespace xparticles
