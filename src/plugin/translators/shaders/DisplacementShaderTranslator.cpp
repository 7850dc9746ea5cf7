/*
 * Builds the displacement chain in two phases: EnsureNode creates or destroys the stages the
 * current parameters call for, then Export writes values and links into whichever stages exist.
 * The handles are the shared state, and a null handle means its stage is skipped, so ExportNormal
 * and ExportVector pick their wiring from the handles and not from the parameters. EnsureNode
 * therefore has to run before Export whenever a parameter or link changes. The mode kept by
 * StoreDirtySnapshot lets ComputeDirtyFlags notice a switch between normal and vector.
 */
#include "plugin/translators/shaders/DisplacementShaderTranslator.h"

#include <string>

#include "ox/types.h"
#include "plugin/display/RenderContext.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/shader/graph/OstrelShaderParam.h"
#include "plugin/shader/graph/ShaderParamTable.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// The node carries each mode's parameters under that renderer shader's own ids, as the
// standard material and the material conversion write them.
namespace sp = ShaderParamTable::displacement;

// Values as stored in the node's mode parameter; Mode() returns them unchanged, so they must match
// the stored numbers.
enum : Int32 { kModeNormal = 0, kModeVector = 1 };
// Only the two spaces that need special treatment are named; any other stored value takes the
// plain path in ExportVector.
enum : Int32 { kSpaceWorld = 0, kSpaceTangent = 2 };

}  // namespace

DisplacementShaderTranslator::DisplacementShaderTranslator(BaseList2D* element, RenderContext* context)
    : AbstractOstrelShaderTranslator("DisplacementShaderTranslator", element, context) {}

DisplacementShaderTranslator::DisplacementShaderTranslator(const maxon::GraphNode& node, BaseMaterial* material,
                                                           RenderContext* context)
    : AbstractOstrelShaderTranslator("DisplacementShaderTranslator", node, material, context) {}

// Without a shader node the result is -1, which matches neither mode: the entry name is then empty
// and no stage is made.
Int32 DisplacementShaderTranslator::Mode() const {
  return _shaderNode ? _shaderNode->GetInt32(sp::MODE) : -1;
}

const char* DisplacementShaderTranslator::GetNodeEntryName() {
  switch (Mode()) {
    case kModeNormal: return EntryNames::kRgbToFloat;
    case kModeVector: return EntryNames::kVectorMap;
    default: return "";
  }
}

// Takes the handle by reference so that the caller's member is filled in. An existing node is
// kept, which makes repeated calls harmless, but its entry and name are not updated. The name is
// the primary node's name plus the suffix, so "disp" gives "disp_subtract"; each stage needs its
// own suffix to stay distinct.
void DisplacementShaderTranslator::MakeAuxiliary(OtNode*& handle, const char* entry, const char* suffix) {
  if (handle) return;
  OtNode* node = GetNode();
  RenderContext* context = GetRenderContext();
  if (!node || !context) return;
  const std::string name = std::string(OxNodeGetName(node).c_str()) + suffix;
  // A failed creation leaves the handle null: the chain is built without that stage.
  handle = OxNode(context->GetUniverse(), OtString(entry), OtString(name), nullptr);
}

// Clearing the handle matters as much as destroying the node: the other methods test it for null
// and would otherwise use a dead pointer.
void DisplacementShaderTranslator::DestroyAuxiliary(OtNode*& handle) {
  if (handle) OxNodeDestroy(handle);
  handle = nullptr;
}

// Every auxiliary handle of the class has to be listed here, since this is the one place that
// clears the stages of both modes.
void DisplacementShaderTranslator::DestroyAllAuxiliary() {
  DestroyAuxiliary(_subtract);
  DestroyAuxiliary(_multiply);
  DestroyAuxiliary(_inputConverter);
  DestroyAuxiliary(_zeroValueConverter);
  DestroyAuxiliary(_scaleConverter);
  DestroyAuxiliary(_objectSpaceConverter);
}

// The base call comes first because the auxiliary nodes take their names from the primary node. If
// there is no primary node afterwards, the stages have nothing to feed and are removed.
void DisplacementShaderTranslator::EnsureNode() {
  AbstractOstrelShaderTranslator::EnsureNode();
  if (GetNode())
    UpdateAuxiliaryNodes();
  else
    DestroyAllAuxiliary();
}

void DisplacementShaderTranslator::DisconnectNode() {
  AbstractOstrelShaderTranslator::DisconnectNode();
  DestroyAllAuxiliary();
}

// Touches only the handles of the current mode. Stages of the other mode stay until
// DestroyAllAuxiliary runs, through DisconnectNode or an EnsureNode that ends without a primary
// node.
void DisplacementShaderTranslator::UpdateAuxiliaryNodes() {
  if (!_shaderNode) return;
  const Int32 mode = Mode();
  if (mode == kModeNormal) {
    // The height converter joins once a subtract or multiply stage exists.
    if (!IsInputConnected(sp::NORMAL_INPUT))
      DestroyAuxiliary(_inputConverter);
    else if (_subtract || _multiply)
      MakeAuxiliary(_inputConverter, EntryNames::kRgbToFloat, "_to_flt");

    const OstrelShaderParam& zero = sp::NORMAL_ZERO_VALUE;
    const bool zeroLinked = IsInputConnected(zero);
    // Subtracting 0 changes nothing, so the stage exists only for another value or a link. A link
    // counts even when the stored number is 0, because the linked shader supplies the real value.
    if (_shaderNode->GetFloat(zero) != 0.0 || zeroLinked) {
      MakeAuxiliary(_subtract, EntryNames::kSubtract, "_subtract");
      if (zeroLinked)
        MakeAuxiliary(_zeroValueConverter, EntryNames::kRgbToFloat, "_zv_to_flt");
      else
        DestroyAuxiliary(_zeroValueConverter);
    } else {
      DestroyAuxiliary(_subtract);
      DestroyAuxiliary(_zeroValueConverter);
    }

    const OstrelShaderParam& scale = sp::NORMAL_SCALE;
    const bool scaleLinked = IsInputConnected(scale);
    // The same rule with 1 as the neutral value: an unlinked scale of 1.0 needs no stage, while
    // 2.0 or a linked scale does.
    if (_shaderNode->GetFloat(scale) != 1.0 || scaleLinked) {
      MakeAuxiliary(_multiply, EntryNames::kMultiply, "_multiply");
      if (scaleLinked)
        MakeAuxiliary(_scaleConverter, EntryNames::kRgbToFloat, "_scale_to_flt");
      else
        DestroyAuxiliary(_scaleConverter);
    } else {
      DestroyAuxiliary(_multiply);
      DestroyAuxiliary(_scaleConverter);
    }
    // Without either stage the height goes straight into the primary node: a converter
    // kept from the last stage would stay in the universe feeding nothing.
    if (!_subtract && !_multiply) DestroyAuxiliary(_inputConverter);
  } else if (mode == kModeVector) {
    if (_shaderNode->GetInt32(sp::VECTOR_SPACE) == kSpaceWorld)
      MakeAuxiliary(_objectSpaceConverter, EntryNames::kSpaceTransform, "_to_obj");
    else
      DestroyAuxiliary(_objectSpaceConverter);
  }
}

// Computes (height - zero value) * scale. With height 0.75, zero value 0.5 and scale 2 the result
// is 0.5; scaling first would give 1.0, so the subtract stage has to precede the multiply stage.
void DisplacementShaderTranslator::ExportNormal(OtNode* node) {
  // Drops the link of an earlier export, since the input may now come from the height itself, the
  // subtract stage or the multiply stage.
  OxNodeUnlink(node, OtString(ParamNames::kInput));
  for (OtNode* target : {node, _inputConverter, _zeroValueConverter, _scaleConverter})
    if (target) OxNodeSetStr(target, OtString(ParamNames::kMode), OtString("average"));
  const OstrelShaderParam& height = sp::NORMAL_INPUT;
  // With no stage in between, the primary node does the conversion to float itself, so no
  // converter is passed.
  if (!_subtract && !_multiply) {
    ExportColorInput(height, node, OtString(ParamNames::kInput), OX_TYPE_FLOAT, nullptr);
    return;
  }
  if (_subtract) {
    ExportColorInput(height, _subtract, OtString(ParamNames::kInput1), OX_TYPE_FLOAT, _inputConverter);
    ExportColorInput(sp::NORMAL_ZERO_VALUE, _subtract, OtString(ParamNames::kInput2), OX_TYPE_FLOAT,
                     _zeroValueConverter);
    // The last existing stage feeds the primary node: the subtract stage links to it directly only
    // when no multiply stage follows.
    if (_multiply)
      OxNodeLink(_subtract, OtString(ParamNames::kInput1), _multiply);
    else
      OxNodeLink(_subtract, OtString(ParamNames::kInput), node);
  } else {
    // Without a subtract stage the height enters the multiply stage as its first input, the slot
    // the subtract result would otherwise take.
    ExportColorInput(height, _multiply, OtString(ParamNames::kInput1), OX_TYPE_FLOAT, _inputConverter);
  }
  if (_multiply) {
    ExportColorInput(sp::NORMAL_SCALE, _multiply, OtString(ParamNames::kInput2), OX_TYPE_FLOAT, _scaleConverter);
    OxNodeLink(_multiply, OtString(ParamNames::kInput), node);
  }
}

void DisplacementShaderTranslator::ExportVector(OtNode* node) {
  OxNodeUnlink(node, OtString(ParamNames::kInput));
  const OstrelShaderParam& vector = sp::VECTOR_INPUT;
  // In world space the map goes into the converter and the converter into the primary node;
  // otherwise the map is exported straight to the primary node.
  if (_objectSpaceConverter) {
    ExportVectorInput(vector, _objectSpaceConverter, OtString(ParamNames::kInput), 7, nullptr);
    OxNodeSetStr(_objectSpaceConverter, OtString("type"), OtString("vector"));
    OxNodeSetStr(_objectSpaceConverter, OtString(ParamNames::kFrom), OtString("world"));
    OxNodeSetStr(_objectSpaceConverter, OtString(ParamNames::kTo), OtString("object"));
    OxNodeLink(_objectSpaceConverter, OtString(ParamNames::kInput), node);
  } else {
    ExportVectorInput(vector, node, OtString(ParamNames::kInput), 7, nullptr);
  }
  ExportFloatInput(sp::VECTOR_SCALE, node, OtString("scale"));
  ExportBoolValue(sp::VECTOR_COLOR_TO_SIGNED, node, OtString(ParamNames::kColorToSigned));
  // Tangent space is a flag on the primary node, world space a separate converter node. A stored
  // space that is neither 0 nor 2 gets neither.
  OxNodeSetBool(node, OtString(ParamNames::kTangentSpace),
                _shaderNode->GetInt32(sp::VECTOR_SPACE) == kSpaceTangent);
  ExportVectorInput(sp::VECTOR_TANGENT, node, OtString("tangent"), 7, nullptr);
  ExportIntValue(sp::VECTOR_ORDER, node, OtString(ParamNames::kOrder));
  ExportBoolValue(sp::VECTOR_INVERT_X, node, OtString(ParamNames::kInvertX));
  ExportBoolValue(sp::VECTOR_INVERT_Y, node, OtString(ParamNames::kInvertY));
  ExportBoolValue(sp::VECTOR_INVERT_Z, node, OtString(ParamNames::kInvertZ));
}

// Ignores the step, so each call rewrites the same parameters and links. A mode outside the two
// known ones writes nothing.
void DisplacementShaderTranslator::Export(Int32 step) {
  (void)step;
  OtNode* node = GetNode();
  if (!node || !_shaderNode) return;
  const uint64_t started = OxProfileCounter();
  const Int32 mode = Mode();
  if (mode == kModeNormal)
    ExportNormal(node);
  else if (mode == kModeVector)
    ExportVector(node);
  const uint64_t ended = OxProfileCounter();
  if (ended != started) OxProfileUpdate(started, ended, "virtual void DisplacementShaderTranslator::Export(int)", node);
}

void DisplacementShaderTranslator::ComputeDirtyFlags() {
  AbstractOstrelShaderTranslator::ComputeDirtyFlags();
  // A negative flag value is replaced by 0 before the bit is added, because OR-ing a bit into -1
  // would leave all bits set.
  if (Mode() != _storedMode) SetDirtyFlags((GetDirtyFlags() < 0 ? 0 : GetDirtyFlags()) | kDirtySelection);
}

// Has to store the mode along with the base snapshot; otherwise ComputeDirtyFlags would go on
// reporting the same mode change.
void DisplacementShaderTranslator::StoreDirtySnapshot() {
  AbstractOstrelShaderTranslator::StoreDirtySnapshot();
  _storedMode = Mode();
}
