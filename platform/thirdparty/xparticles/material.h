// The particle material: it gives the particles it is sampled for their colour, a radius
// (the particle's own times its scale) and a transparency. Sampling reads the settings the
// material took when it was prepared for rendering (InitRender); before that it answers
// nothing (zero).
#pragma once
#include <atomic>
#include <mutex>

#include "c4d.h"

namespace xparticles {

class MaterialSampling : public MaterialData {
public:
  static NodeData* Alloc() { return NewObjClear<MaterialSampling>(); }
  Bool Init(GeListNode* node, Bool isCloneInit) override;
  INITRENDERRESULT InitRender(BaseMaterial* material, const void* irs) override;
  void FreeRender(BaseMaterial* material) override;

  Vector Color() const;
  Float Radius(Float particleRadius) const;
  Float Transparency() const;

private:
  mutable std::mutex _mutex;
  bool _prepared = false;
  Vector _color;
  Float _radiusScale = 0.0;
  Float _transparency = 0.0;
};

// The material's plug-in object, null for anything else.
const MaterialSampling* SamplingOf(const BaseMaterial* material);

}  // namespace xparticles
