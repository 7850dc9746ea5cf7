/*
 * Stores an emitter's default settings and keeps the particle list worked out from them for one
 * moment at a time. Particles compares the document's time and the object's dirty count with those
 * saved beside the list, and calls EmitParticles only on a difference. The mutex covers the
 * comparison and the rebuild; the returned reference is to the member itself, so its contents hold
 * until the next rebuild.
 */
#include "emitter.h"

#include "xparticles_ids.h"

namespace xparticles {

Bool EmitterData::Init(GeListNode* node, Bool) {
  BaseContainer* data = static_cast<BaseList2D*>(node)->GetDataInstance();
  const EmitterSettings defaults;
  data->SetFloat(kEmitterBirthRate, defaults.birthRate);
  data->SetFloat(kEmitterSpeed, defaults.speed);
  data->SetFloat(kEmitterRadius, defaults.radius);
  data->SetVector(kEmitterColor, defaults.color);
  data->SetFloat(kEmitterLife, defaults.life);
  data->SetFloat(kEmitterWidth, defaults.width);
  data->SetInt32(kEmitterGroupId, defaults.group);
  data->SetInt32(kEmitterSeed, defaults.seed);
  return true;
}

const std::vector<XPParticle>& EmitterData::Particles(const BaseObject* emitter) {
  const BaseDocument* doc = emitter->GetDocument();
  const Float seconds = doc ? doc->GetTime().Get() : 0.0;
  const UInt32 dirty = emitter->GetDirty(DIRTYFLAGS_DATA | DIRTYFLAGS_MATRIX);
  const std::lock_guard lock(_mutex);
  // Without _valid, a first call at time 0 with a dirty count of 0 would match the initial values
  // and return an unbuilt list.
  if (_valid && seconds == _seconds && dirty == _dirty) return _particles;
  const BaseContainer* data = emitter->GetDataInstance();
  // The defaults double as fallbacks for parameters the container lacks, the same values Init
  // stores.
  EmitterSettings settings;
  settings.birthRate = data->GetFloat(kEmitterBirthRate, settings.birthRate);
  settings.speed = data->GetFloat(kEmitterSpeed, settings.speed);
  settings.radius = data->GetFloat(kEmitterRadius, settings.radius);
  settings.color = data->GetVector(kEmitterColor, settings.color);
  settings.life = data->GetFloat(kEmitterLife, settings.life);
  settings.width = data->GetFloat(kEmitterWidth, settings.width);
  settings.group = data->GetInt32(kEmitterGroupId, settings.group);
  settings.seed = data->GetInt32(kEmitterSeed, settings.seed);
  EmitParticles(settings, emitter->GetMg(), seconds, _particles);
  _valid = true;
  _seconds = seconds;
  _dirty = dirty;
  return _particles;
}

EmitterData* EmitterOf(const BaseObject* object) {
  if (!object || object->GetType() != kEmitterId) return nullptr;
  return object->GetNodeData<EmitterData>();
}

}  // namespace xparticles
