// Graph-view object node → a user-data reader (as the value shader) yielding the current
// value of one parameter of a linked scene element: its name, visibility, position, global
// matrix, colour or any description parameter.
// Dirty state: the element's data, and the linked element's value (its change count, the
// value itself, and for global-matrix parameters the global matrix, so that a moving
// parent re-exports it). No motion keys.
#pragma once
#include "plugin/translators/shaders/ValueShaderTranslator.h"

class ObjectShaderTranslator : public ValueShaderTranslator {
public:
  ObjectShaderTranslator(BaseList2D* element, RenderContext* context);
  ObjectShaderTranslator(const maxon::GraphNode& node, BaseMaterial* material, RenderContext* context);

  void ComputeDirtyFlags() override;
  void StoreDirtySnapshot() override;
  Int32 GetValueKind() override;
  GeData GetValue() override;

private:
  BaseList2D* LinkedElement() const;
  Int32 ParamId() const;

  Int32 _storedDirtyCount = 0;
  GeData _storedValue;
  Matrix _storedMatrix;
};
