#include "generator.h"

#include "emitter.h"
#include "xparticles_ids.h"

namespace xparticles {
namespace {

// The polygon geometry of the object copied: the object itself or, for a generator such as
// a primitive, its cache.
BaseObject* PolygonSource(BaseObject* child) {
  if (!child) return nullptr;
  if (child->IsInstanceOf(Opolygon)) return child;
  BaseObject* cache = child->GetCache();
  return cache && cache->IsInstanceOf(Opolygon) ? cache : nullptr;
}

// A copy of the child's geometry wearing the child's tags (its materials among them).
BaseObject* CopyOf(BaseObject* child, BaseObject* source) {
  auto* copy = static_cast<BaseObject*>(source->GetClone(COPYFLAGS_NO_HIERARCHY));
  if (!copy || source == child) return copy;
  BaseTag* last = nullptr;
  for (BaseTag* tag = child->GetFirstTag(); tag; tag = tag->GetNext()) {
    auto* clone = static_cast<BaseTag*>(tag->GetClone(COPYFLAGS_NONE));
    if (!clone) continue;
    copy->InsertTag(clone, last);
    last = clone;
  }
  return copy;
}

}  // namespace

BaseObject* GeneratorData::GetVirtualObjects(BaseObject* op, const HierarchyHelp*) {
  const BaseContainer* data = op->GetDataInstance();
  auto* emitter = static_cast<BaseObject*>(data->GetLink(kGeneratorEmitter, op->GetDocument(), kEmitterId));
  EmitterData* particles = EmitterOf(emitter);
  BaseObject* child = op->GetDown();
  BaseObject* source = PolygonSource(child);
  if (!particles || !source) return nullptr;
  const BaseDocument* doc = op->GetDocument();
  const UInt32 watched = DIRTYFLAGS_DATA | DIRTYFLAGS_MATRIX;
  const BuiltFrom now{emitter, source, doc ? doc->GetTime().Get() : 0.0, emitter->GetDirty(watched),
                      op->GetDirty(watched), child->GetDirty(watched)};
  if (op->GetCache() && now == _built) return op->GetCache();
  _built = now;
  const std::vector<XPParticle>& list = particles->Particles(emitter);
  // The copies are in the generator's space, the particles in the world's; each keeps the
  // child's axes.
  const Matrix toLocal = ~op->GetMg();
  const String name = child->GetName();
  BaseObject* first = nullptr;
  BaseObject* last = nullptr;
  for (auto p = list.rbegin(); p != list.rend(); ++p) {
    BaseObject* copy = CopyOf(child, source);
    if (!copy) continue;
    Matrix place = child->GetMl();
    place.off = toLocal * p->position;
    copy->SetMl(place);
    copy->SetName(name + String(" ") + String::IntToString(p->id));
    copy->GetDataInstance()->SetInt32(kParticleIdOfCopy, p->id);
    if (last)
      copy->InsertAfter(last);
    else
      first = copy;
    last = copy;
  }
  return first;
}

}  // namespace xparticles
