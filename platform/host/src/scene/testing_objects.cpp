// Test controls of host objects: failing stereoscopic eyes and the material marking before a render.
#include <mutex>
#include <set>
#include <utility>
#include "c4d_basedocument.h"
#include "c4d_basematerial.h"
#include "c4d_baseobject.h"
#include "c4d_basetag.h"
#include "host_testing_objects.h"
#include "stereo_eyes_internal.h"

namespace {
// Eyes whose query the tests made fail, by camera and eye index.
std::mutex g_failedEyesMutex;
std::set<std::pair<const void*, Int32>> g_failedEyes;
}  // namespace

bool host_scene::IsStereoEyeFailed(const void* camera, Int32 index) {
  const std::lock_guard lock(g_failedEyesMutex);
  return g_failedEyes.count({camera, index}) != 0;
}

void hosttest::FailStereoEye(const BaseObject* camera, Int32 index) {
  const std::lock_guard lock(g_failedEyesMutex);
  g_failedEyes.insert({camera, index});
}

void hosttest::ResetStereoEyes() {
  const std::lock_guard lock(g_failedEyesMutex);
  g_failedEyes.clear();
}

namespace {
void MarkObjectMaterials(BaseObject* object) {
  for (; object; object = object->GetNext()) {
    object->Message(MSG_MARK_MATERIALS, nullptr);
    for (BaseTag* tag = object->GetFirstTag(); tag; tag = tag->GetNext()) tag->Message(MSG_MARK_MATERIALS, nullptr);
    MarkObjectMaterials(object->GetDown());
  }
}
}  // namespace

void hosttest::MarkDocumentMaterials(BaseDocument* doc) {
  if (!doc) return;
  MarkObjectMaterials(doc->GetFirstObject());
  // Materials pass the message on to their branches (a network's nodes among them).
  for (BaseMaterial* material = doc->GetFirstMaterial(); material; material = material->GetNext())
    material->MultiMessage(MULTIMSG_ROUTE_BROADCAST, MSG_MARK_MATERIALS, nullptr);
}
