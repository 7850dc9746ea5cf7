// Graph-view value node → a renderer user-data reader whose "attribute" is cleared, so that
// it always yields its "default": the node's constant of the chosen data type
// ("user_data_int", "user_data_float", "user_data_rgb", "user_data_string",
// "user_data_rgba"; "float_to_matrix" for matrices).
// Dirty state: the element's data; a data type asking for another entry rebuilds the node.
// No motion keys.
#pragma once
#include "plugin/translators/shaders/AbstractOstrelShaderTranslator.h"

// Value kinds of the value and object shaders.
enum : Int32 {
  kValueKindNone = -1,
  kValueKindInt = 0,
  kValueKindFloat = 1,
  kValueKindVector = 2,
  kValueKindColor = 3,
  kValueKindString = 4,
  kValueKindColorA = 5,
  kValueKindVectorMeter = 6,
  kValueKindMatrix = 7,
};

class ValueShaderTranslator : public AbstractOstrelShaderTranslator {
public:
  ValueShaderTranslator(BaseList2D* element, RenderContext* context);
  ValueShaderTranslator(const maxon::GraphNode& node, BaseMaterial* material, RenderContext* context);

  const char* GetNodeEntryName() override;
  void ComputeDirtyFlags() override;
  void PrepareMotionKeys(Int32 keyCount) override { (void)keyCount; }
  void Export(Int32 step) override;

  virtual Int32 GetValueKind();
  virtual GeData GetValue();

protected:
  ValueShaderTranslator(const char* className, BaseList2D* element, RenderContext* context);
  ValueShaderTranslator(const char* className, const maxon::GraphNode& node, BaseMaterial* material,
                        RenderContext* context);
};
