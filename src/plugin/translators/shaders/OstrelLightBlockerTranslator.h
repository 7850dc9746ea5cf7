// Light-blocker node (graph view or node material) → "light_blocker", a light filter blocking light inside a
// shape. With use_geometry on and an object linked, the object's parameters, its global
// matrix ("geometry_matrix") and the material of its first texture tag (as "shader" when no
// shader is connected) are taken from the object.
// Dirty state: the element's data; with use_geometry, the linked object's matrix change
// count and its global matrix (so a moving parent re-exports). No motion keys.
#pragma once
#include "plugin/translators/shaders/AbstractOstrelShaderTranslator.h"
#include "plugin/util/ids/RendererIds.h"

class BaseObject;

class OstrelLightBlockerTranslator : public AbstractOstrelShaderTranslator {
public:
  OstrelLightBlockerTranslator(BaseList2D* element, RenderContext* context);
  OstrelLightBlockerTranslator(const maxon::GraphNode& node, BaseMaterial* material, RenderContext* context);

  const char* GetNodeEntryName() override { return EntryNames::kLightBlocker; }
  void Init() override;
  void StoreDirtySnapshot() override;
  void ComputeDirtyFlags() override;
  void Export(Int32 step) override;

  // The material of the object's first texture tag that has one; null when none.
  static BaseMaterial* FindFirstTextureTagMaterial(BaseObject* object);

private:
  // The linked object when use_geometry is on; null otherwise.
  BaseObject* GeometryObject() const;
  // The translator of the shader connected to "shader"; null when the input is free.
  AbstractTranslator* ConnectedShaderTranslator();

  Int32 _storedDirtyCount = 0;
  Int32 _currentDirtyCount = 0;
  Matrix _storedMatrix;
  Matrix _currentMatrix;
};
