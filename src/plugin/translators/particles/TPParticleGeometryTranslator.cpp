#include "plugin/translators/particles/TPParticleGeometryTranslator.h"

#include "c4d_baseobject.h"
#include "c4d_particles.h"
#include "plugin/objects/OstrelTP.h"

TPParticleGeometryTranslator::TPParticleGeometryTranslator(BaseList2D* element, RenderContext* context)
    : TPTranslator(element, context) {
  AddClassName("TPParticleGeometryTranslator");
}

void TPParticleGeometryTranslator::ResolveGroup() {
  _group = nullptr;
  BaseObject* object = GetSourceObject();
  if (!object) return;
  // An unlinked group exports nothing, without a warning. The link is honoured only when it
  // names a group of the document's particle system.
  const void* linked = object->GetDataInstance()->GetVoid(PARTICLEGEOMETRY_GROUP);
  TP_MasterSystem* system = GetSystem();
  if (!linked || !system) return;
  TPChannelBuffer groups;
  system->GetParticleGroups(nullptr, &groups, TP_MasterSystem::kAllGroups, true);
  for (Int64 g = 0; g < groups.count; ++g)
    if (groups.elements[g] == linked) _group = groups.elements[g];
}

void TPParticleGeometryTranslator::ExportAllParameters(OtNode* node, BaseList2D* element, Int32 key) {
  (void)node;
  (void)element;
  (void)key;
}
