// The value node: one constant the user types as an integer, a float, a vector, a vector in
// metres, a colour or a text; VALUE_DATA_TYPE says which counts and only that input is
// shown. The numeric inputs are kept in step, so switching the type keeps the number.
#pragma once
#include "plugin/shader/OstrelShaderGvOperatorData.h"
#include "plugin/util/ids/RendererIds.h"

// Parameter ids: name hashes of "value.<parameter>".
enum : Int32 {
  VALUE_DATA_TYPE = ParamIds::kValueDataType,
  VALUE_INPUT_INT = ParamIds::kValueInputInt,
  VALUE_INPUT_FLOAT = ParamIds::kValueInputFloat,
  VALUE_INPUT_VECTOR = ParamIds::kValueInputVector,
  VALUE_INPUT_COLOR = ParamIds::kValueInputColor,
  VALUE_INPUT_STRING = ParamIds::kValueInputString,
  VALUE_INPUT_VECTOR_METER = ParamIds::kValueInputVectorMeter,
};

// The integer of a float: truncated toward zero, saturated to the Int32 range, NaN gives 0.
Int32 SaturatingTruncate(Float value);

class OstrelValueShader : public OstrelShaderGvOperatorData {
public:
  static NodeData* Alloc();

  Bool Message(GeListNode* node, Int32 type, void* data) override;
  Bool GetDDescription(const GeListNode* node, Description* description, DESCFLAGS_DESC& flags) const override;
  void InitDefaults(GvNode* node) override;
  String GetNodeEntryName(GvNode* node) override;
};
