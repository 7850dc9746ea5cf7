/*
 * Turns a typed constant into a renderer node. GetValueKind drives both halves: it selects the
 * node entry in GetNodeEntryName and the way Export converts and writes the value, so the two must
 * agree on the kind. GetValueKind and GetValue are virtual, which lets a derived translator supply
 * another kind and value and keep this Export. ComputeDirtyFlags adds a flag when the kind has
 * come to need another entry.
 */
#include "plugin/translators/shaders/ValueShaderTranslator.h"

#include <cstdio>

#include "plugin/display/RenderContext.h"
#include "plugin/shader/OstrelGraphShaderNode.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/shader/graph/OstrelShaderParam.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/util/core/ValueConversions.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

namespace value = ShaderParamTable::value;

// The value parameter of each kind 0 to 6.
const OstrelShaderParam* const kValueParams[] = {&value::INPUT_INT,    &value::INPUT_FLOAT, &value::INPUT_VECTOR,
                                                 &value::INPUT_COLOR,  &value::INPUT_STRING, &value::INPUT_COLOR,
                                                 &value::INPUT_VECTOR_METER};

// Vector, colour and metre vector share the RGB entry, so switching among them asks for the same
// entry, while going from float to colour asks for another. A kind outside the list yields an
// empty name.
const char* EntryOfKind(Int32 kind) {
  switch (kind) {
    case kValueKindInt: return EntryNames::kUserDataInt;
    case kValueKindFloat: return EntryNames::kUserDataFloat;
    case kValueKindVector:
    case kValueKindColor:
    case kValueKindVectorMeter: return EntryNames::kUserDataRgb;
    case kValueKindString: return EntryNames::kUserDataString;
    case kValueKindColorA: return EntryNames::kUserDataRgba;
    case kValueKindMatrix: return EntryNames::kFloatToMatrix;
    default: return "";
  }
}

void SetDefaultRGB(OtNode* node, const OtVector& v) { OxNodeSetRGB(node, OtString(ParamNames::kDefault), v.x, v.y, v.z); }

}  // namespace

ValueShaderTranslator::ValueShaderTranslator(BaseList2D* element, RenderContext* context)
    : AbstractOstrelShaderTranslator("ValueShaderTranslator", element, context) {}

// For derived translators: the base receives this class's name first, then the derived name is
// added.
ValueShaderTranslator::ValueShaderTranslator(const char* className, BaseList2D* element, RenderContext* context)
    : AbstractOstrelShaderTranslator("ValueShaderTranslator", element, context) {
  AddClassName(className);
}

ValueShaderTranslator::ValueShaderTranslator(const maxon::GraphNode& node, BaseMaterial* material,
                                             RenderContext* context)
    : AbstractOstrelShaderTranslator("ValueShaderTranslator", node, material, context) {}

ValueShaderTranslator::ValueShaderTranslator(const char* className, const maxon::GraphNode& node,
                                             BaseMaterial* material, RenderContext* context)
    : AbstractOstrelShaderTranslator("ValueShaderTranslator", node, material, context) {
  AddClassName(className);
}

// A graph node's colour (3) is reported as colour with alpha (5), which moves the entry from
// kUserDataRgb to kUserDataRgba. On other shaders 3 stays 3. Without a shader the kind is -1.
Int32 ValueShaderTranslator::GetValueKind() {
  if (!_shaderNode) return kValueKindNone;
  const Int32 kind = _shaderNode->GetInt32(value::DATA_TYPE);
  return kind == kValueKindColor && IsGraphNode() ? kValueKindColorA : kind;
}

GeData ValueShaderTranslator::GetValue() {
  if (!_shaderNode) return GeData();
  const Int32 kind = GetValueKind();
  // Guards the index into kValueParams, which ends at 6. The matrix kind (7) has no parameter
  // there, so this version answers an empty GeData for it, as it does for -1.
  if (kind < 0 || kind > kValueKindVectorMeter) return GeData();
  return _shaderNode->GetParameter(*kValueParams[kind]);
}

const char* ValueShaderTranslator::GetNodeEntryName() {
  if (!_shaderNode) return "";
  return EntryOfKind(GetValueKind());
}

void ValueShaderTranslator::ComputeDirtyFlags() {
  AbstractOstrelShaderTranslator::ComputeDirtyFlags();
  // Negative flags are replaced by 0 before the bit is added: -1 has every bit set, so -1 |
  // kDirtySelection would still be -1 and the change would be lost.
  if (_shaderNode && IsNodeEntryChanged()) SetDirtyFlags((GetDirtyFlags() < 0 ? 0 : GetDirtyFlags()) | kDirtySelection);
}

void ValueShaderTranslator::Export(Int32 step) {
  (void)step;
  OtNode* node = GetNode();
  if (!node || !_shaderNode) return;
  const uint64_t started = OxProfileCounter();
  // A cleared attribute is never found: the reader always yields its default.
  OxNodeSetStr(node, OtString(ParamNames::kAttribute), OtString());
  RenderContext* context = GetRenderContext();
  // Without a context, lengths keep their scene scale.
  const Float unitScale = context ? context->GetUnitScale() : 1.0;
  const Int32 kind = GetValueKind();
  // The cast below relies on IsGraphNode. This branch goes around GetValue, whose result the
  // switch reads as a three-component vector for colours, and so has to record its own profile
  // time before returning.
  if (kind == kValueKindColorA && IsGraphNode()) {
    // Graph nodes keep the colour's alpha: read the port as four components.
    const maxon::ColorA read = static_cast<OstrelGraphShaderNode*>(_shaderNode.get())->GetTypedData(value::INPUT_COLOR);
    ColorA color(read.r, read.g, read.b, read.a);
    if (context) color = context->GetColorManager().ConvertColorA(color, GetProfileConversionMode(), true);
    OxNodeSetRGBA(node, OtString(ParamNames::kDefault), static_cast<float>(color.x), static_cast<float>(color.y),
                  static_cast<float>(color.z), static_cast<float>(color.w));
    const uint64_t ended = OxProfileCounter();
    if (ended != started) OxProfileUpdate(started, ended, "virtual void ValueShaderTranslator::Export(int)", node);
    return;
  }
  const GeData value = GetValue();
  switch (kind) {
    case kValueKindInt:
      OxNodeSetInt(node, OtString(ParamNames::kDefault), value.GetInt32());
      break;
    case kValueKindFloat:
      OxNodeSetFlt(node, OtString(ParamNames::kDefault), static_cast<float>(value.GetFloat()));
      break;
    case kValueKindVector: {
      OtVector v;
      // A plain vector is passed with false and a scale of 1.0, so its numbers are not rescaled as
      // those of the metre vector below are.
      ConvertVectorToOx(value.GetVector(), v, false, 1.0);
      SetDefaultRGB(node, v);
      break;
    }
    case kValueKindColor: {
      Vector color = value.GetVector();
      // Without a context there is no colour manager, and the colour is written unconverted.
      if (context) color = context->GetColorManager().ConvertVector(color, GetProfileConversionMode(), true);
      OxNodeSetRGB(node, OtString(ParamNames::kDefault), static_cast<float>(color.x), static_cast<float>(color.y),
                   static_cast<float>(color.z));
      break;
    }
    case kValueKindString:
      OxNodeSetStr(node, OtString(ParamNames::kDefault), C4DStringToOtString(value.GetString()));
      break;
    case kValueKindVectorMeter: {
      // A position in scene units: renderer handedness and units.
      OtVector v;
      ConvertVectorToOx(value.GetVector(), v, true, unitScale);
      SetDefaultRGB(node, v);
      break;
    }
    case kValueKindMatrix: {
      OtMatrix m;
      ConvertMatrixToOx(value.GetMatrix(), m, true, unitScale);
      // A matrix goes to sixteen separate inputs instead of "default". The name is built from row
      // and column: row 3, column 1 gives "input_31". With its terminator it takes 9 of the 16
      // bytes.
      for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
          char name[16];
          std::snprintf(name, sizeof(name), "input_%d%d", row, column);
          OxNodeSetFlt(node, OtString(name), m[row][column]);
        }
      break;
    }
    default:
      break;
  }
  const uint64_t ended = OxProfileCounter();
  if (ended != started) OxProfileUpdate(started, ended, "virtual void ValueShaderTranslator::Export(int)", node);
}
