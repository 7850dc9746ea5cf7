/*
 * Thin wrappers over the host's render calls: with no shader, preparing and freeing do nothing and
 * a sample is the zero vector.
 */
#include "plugin/viewport/HostShaderSampling.h"

void InitHostShaderSampling(BaseList2D* element, BaseShader* shader) {
  if (!shader) return;
  InitRenderStruct irs;
  irs.doc = element ? element->GetDocument() : nullptr;
  shader->InitRender(irs);
}

Vector SampleHostShader(BaseShader* shader, Float u, Float v) {
  if (!shader) return Vector();
  // Local to the call, so concurrent samples share no channel data.
  ChannelData cd;
  cd.p = Vector(u, v, 0.0);
  cd.n = Vector();
  cd.d = Vector();
  cd.t = BaseTime();
  cd.texflag = 1;
  cd.vd = nullptr;
  cd.off = 0.0;
  cd.scale = 0.0;
  return shader->Sample(&cd);
}

void FreeHostShaderSampling(BaseShader* shader) {
  if (shader) shader->FreeRender();
}
