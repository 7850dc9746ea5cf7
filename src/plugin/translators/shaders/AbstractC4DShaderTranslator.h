// Base of the translators of the host's own shaders (bitmap, noise, Substance, vertex map).
// The shader reaches them as a host element, or as a node of a node material's graph; every
// parameter read goes through the shader base's shader-node wrapper, so one export serves
// both forms.
#pragma once
#include "plugin/translators/shaders/AbstractShaderTranslator.h"

class AbstractC4DShaderTranslator : public AbstractShaderTranslator {
public:
  // Host form: the element is the host shader.
  AbstractC4DShaderTranslator(const char* className, BaseList2D* element, RenderContext* context);
  // Node-graph form: a node of the material's graph that stands for a host shader.
  AbstractC4DShaderTranslator(const char* className, const maxon::GraphNode& node, BaseMaterial* material,
                              RenderContext* context);

  // The render settings' motion-blur switch; false without the renderer's video post.
  bool IsMotionBlurred() override;
  // Forwards to the translator of the material that owns the shader.
  void FillMaterialInfo(void* info) override;
  // The shader's owner when that is a graph-view node (a host shader wrapped in a network).
  BaseList2D* GetGvNode() override;

  // The host shader the translator stands for.
  virtual BaseList2D* GetHostShader() { return GetElement(); }
};
