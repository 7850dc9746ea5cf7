/*
 * Takes a snapshot of the material's settings when rendering is prepared and answers samples from
 * that copy. InitRender must come before sampling, and after FreeRender the getters return zero
 * again. One mutex guards the flag and the three values, so a reader can't see a half-updated set
 * within one getter.
 */
#include "material.h"

#include "xparticles_ids.h"

namespace xparticles {

Bool MaterialSampling::Init(GeListNode* node, Bool) {
  BaseContainer* data = static_cast<BaseList2D*>(node)->GetDataInstance();
  data->SetVector(kMaterialColor, Vector(1.0, 1.0, 1.0));
  data->SetFloat(kMaterialRadiusScale, 1.0);
  data->SetFloat(kMaterialTransparency, 0.0);
  return true;
}

INITRENDERRESULT MaterialSampling::InitRender(BaseMaterial* material, const void*) {
  const BaseContainer* data = material->GetDataInstance();
  const std::lock_guard lock(_mutex);
  _color = data->GetVector(kMaterialColor);
  // A missing scale counts as 1, leaving the particle's radius unchanged.
  _radiusScale = data->GetFloat(kMaterialRadiusScale, 1.0);
  _transparency = data->GetFloat(kMaterialTransparency);
  _prepared = true;
  return INITRENDERRESULT_OK;
}

// Clearing the flag is enough: the old values remain stored, but each getter tests it first.
void MaterialSampling::FreeRender(BaseMaterial*) {
  const std::lock_guard lock(_mutex);
  _prepared = false;
}

Vector MaterialSampling::Color() const {
  const std::lock_guard lock(_mutex);
  return _prepared ? _color : Vector();
}

Float MaterialSampling::Radius(Float particleRadius) const {
  const std::lock_guard lock(_mutex);
  return _prepared ? particleRadius * _radiusScale : 0.0;
}

Float MaterialSampling::Transparency() const {
  const std::lock_guard lock(_mutex);
  return _prepared ? _transparency : 0.0;
}

const MaterialSampling* SamplingOf(const BaseMaterial* material) {
  if (!material || material->GetType() != kMaterialId) return nullptr;
  return material->GetNodeData<MaterialSampling>();
}

}  // namespace xparticles
