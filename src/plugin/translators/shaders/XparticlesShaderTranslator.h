// Graph-view particle-data node → "user_data_rgba" reading one particle channel that the
// particle translators write as "xp_" user data; magenta where the channel is missing.
// Dirty state: the element's data. No motion keys.
#pragma once
#include "plugin/translators/shaders/AbstractOstrelShaderTranslator.h"
#include "plugin/util/ids/RendererIds.h"

class XparticlesShaderTranslator : public AbstractOstrelShaderTranslator {
public:
  XparticlesShaderTranslator(BaseList2D* element, RenderContext* context);
  XparticlesShaderTranslator(const maxon::GraphNode& node, BaseMaterial* material, RenderContext* context);

  const char* GetNodeEntryName() override { return EntryNames::kUserDataRgba; }
  void PrepareMotionKeys(Int32 keyCount) override { (void)keyCount; }
  void Export(Int32 step) override;
};
