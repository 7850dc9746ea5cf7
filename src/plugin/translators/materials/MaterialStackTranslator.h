// Several shaders of one shape layered into one: a "layer_shader" (surface shaders) or a
// "layer_rgba" (displacement) node whose "input1".."input8" are the inputs' nodes, bottom
// first, each mixed in through "mix1".."mix8" by its material's mask (the coverage of a
// texture tag, or what the material's layer record names). Inputs past the eighth are not
// exported.
//
// Made by a geometry translator, linked to it and kept out of the graph's element map. Dirty
// state: kDirtyData | kDirtyMatrix when an input or mask changed, or a layer record differs.
// No motion keys.
#pragma once
#include <vector>

#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/translators/materials/MaterialInfoRecord.h"
#include "plugin/util/ids/RendererIds.h"

class MaterialStackTranslator : public AbstractTranslator {
public:
  static constexpr size_t kMaxLayers = 8;

  MaterialStackTranslator(const std::vector<AbstractTranslator*>& inputs, BaseList2D* element,
                          RenderContext* context);

  // Builds a layer record per input; the framework's Init does not run.
  void Init() override;
  String GetElementPath() override;
  void ComputeDirtyFlags() override;
  const char* GetNodeEntryName() override { return _shaderMode ? EntryNames::kLayerShader : EntryNames::kLayerRgba; }
  void PrepareMotionKeys(Int32 keyCount) override { (void)keyCount; }
  void Export(Int32 step) override;

  // False before Init: the stack layers displacements ("layer_rgba").
  void SetShaderMode(bool on) { _shaderMode = on; }
  bool IsShaderMode() const { return _shaderMode; }
  const std::vector<AbstractTranslator*>& GetInputs() const { return _inputs; }
  const std::vector<MaterialInfoRecord>& GetLayerInfos() const { return _layerInfos; }

private:
  // The input's layer record as its material fills it (mask not yet acquired).
  static MaterialInfoRecord FillLayerInfo(AbstractTranslator* input);

  std::vector<MaterialInfoRecord> _layerInfos;
  bool _shaderMode = true;
  std::vector<AbstractTranslator*> _inputs;  // not owned
};
