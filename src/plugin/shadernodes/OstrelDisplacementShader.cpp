/*
 * Keeps the two parameter sets of one node in step with its mode. A changed parameter reaches
 * Message, which wraps the host node and passes it to OnDisplacementModeChanged; that function
 * reads the mode already stored and takes the other mode's values as its source. GetDDescription
 * reads the same mode from the operator container to choose the group to hide. New nodes get their
 * values from the NewValues table, which starts them in normal mode.
 */
#include "plugin/shadernodes/OstrelDisplacementShader.h"

#include "c4d_description.h"
#include "c4d_memory.h"
#include "plugin/shader/OstrelGvShaderNode.h"
#include "plugin/shader/OstrelShaderNetwork.h"
#include "plugin/shader/OstrelShaderNode.h"
#include "plugin/shadernodes/OwnShaderEntries.h"
#include "plugin/util/logging/Logging.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

// Keys of the node-space constant table: host id and node-space port name.
const OstrelShaderParam kMode(ParamIds::kDisplacementMode, "mode");
const OstrelShaderParam kNormalInput(ParamIds::kNormalDisplacementInput, "normal_displacement_input");
const OstrelShaderParam kNormalScale(ParamIds::kNormalDisplacementScale, "normal_displacement_scale");
const OstrelShaderParam kVectorInput(ParamIds::kVectorDisplacementInput, "vector_displacement_input");
const OstrelShaderParam kVectorScale(ParamIds::kVectorDisplacementScale, "vector_displacement_scale");

// Stored values of the mode parameter. With another value both groups end up hidden and a mode
// change moves nothing.
constexpr Int32 kModeNormal = 0;
constexpr Int32 kModeVector = 1;

// Values of a new node, in the order they are written.
struct NewValue {
  Int32 id;
  GeData value;
};
// The array is a function-local static, so its GeData values are built on the first call and
// shared by later ones. The count is returned separately because the pointer carries no length.
const NewValue* NewValues(std::size_t& count) {
  static const NewValue values[] = {
      {ParamIds::kDisplacementMode, GeData(Int32(0))},
      {ParamIds::kNormalDisplacementInput, GeData(0.0)},
      {ParamIds::kNormalDisplacementScale, GeData(1.0)},
      {ParamIds::kNormalDisplacementZeroValue, GeData(0.0)},
      {ParamIds::kVectorDisplacementInput, GeData(Vector())},
      {ParamIds::kVectorDisplacementScale, GeData(1.0)},
      {ParamIds::kVectorDisplacementColorToSigned, GeData(false)},
      {ParamIds::kVectorDisplacementTangent, GeData(Vector())},
      {ParamIds::kVectorDisplacementSpace, GeData(Int32(1))},
      {ParamIds::kVectorDisplacementOrder, GeData(Int32(0))},
      {ParamIds::kVectorDisplacementInvertX, GeData(false)},
      {ParamIds::kVectorDisplacementInvertY, GeData(false)},
      {ParamIds::kVectorDisplacementInvertZ, GeData(false)},
  };
  count = sizeof values / sizeof values[0];
  return values;
}

}  // namespace

// Must run after the new mode is stored, since the direction of the transfer follows from it.
void OnDisplacementModeChanged(OstrelShaderNode* node) {
  if (!node || !node->IsValid()) return;
  const Int32 mode = node->GetInt32(kMode);
  if (mode == kModeNormal) {
    // The normal input is a single number, so it takes x alone: (0.3, 0.5, 0.7) becomes 0.3, while
    // the vector parameter itself keeps its value.
    node->SetFloat(kNormalInput, node->GetVector(kVectorInput).x);
    OstrelShaderNetwork::MoveInputConnection(node, kVectorInput, kNormalInput);
    node->SetFloat(kNormalScale, node->GetFloat(kVectorScale));
    OstrelShaderNetwork::MoveInputConnection(node, kVectorScale, kNormalScale);
  } else if (mode == kModeVector) {
    // Starting from the stored vector preserves y and z: (0.2, 0.5, 0.7) with a normal input of
    // 0.9 becomes (0.9, 0.5, 0.7).
    Vector v = node->GetVector(kVectorInput);
    v.x = node->GetFloat(kNormalInput);
    node->SetVector(kVectorInput, v);
    OstrelShaderNetwork::MoveInputConnection(node, kNormalInput, kVectorInput);
    node->SetFloat(kVectorScale, node->GetFloat(kNormalScale));
    OstrelShaderNetwork::MoveInputConnection(node, kNormalScale, kVectorScale);
  } else {
    LogError("Unexpected displacement mode: %d", mode);
  }
}

NodeData* OstrelDisplacementShader::Alloc() { return NewObjClear<OstrelDisplacementShader>(); }
String OstrelDisplacementShader::GetNodeEntryName(GvNode*) { return String(EntryNames::kDisplacement); }

void OstrelDisplacementShader::InitDefaults(GvNode* node) {
  if (node) {
    std::size_t count = 0;
    const NewValue* values = NewValues(count);
    BaseContainer& data = *node->GetOpContainerInstance();
    for (std::size_t i = 0; i < count; ++i) data.SetData(values[i].id, values[i].value);
  }
  // Cleared before the base call, so the base already finds it false; moving it below the call
  // would change what the base sees.
  applyEntryDefaults = false;
  OstrelShaderGvOperatorData::InitDefaults(node);
}

void OstrelDisplacementShader::IsPortParameter(GvNode*, const DescID& id, const BaseContainer&, bool& isPort,
                                               Int32& portId) {
  // An empty id gives port id 0 and is no port; the depth test comes first because id[0] needs at
  // least one level.
  portId = id.GetDepth() > 0 ? id[0].id : 0;
  isPort = id.GetDepth() > 0 && IsDisplacementPortParameter(portId);
}

Bool OstrelDisplacementShader::GetDDescription(const GeListNode* element, Description* description,
                                               DESCFLAGS_DESC& flags) const {
  // The base goes first and its result is ignored; the groups are looked up in the description
  // afterwards.
  OstrelShaderGvOperatorData::GetDDescription(element, description, flags);
  if (!element || !description) return false;
  const Int32 mode = static_cast<const GvNode*>(element)->GetOpContainerInstance()->GetInt32(kMode.id);
  BaseContainer* normal = description->GetParameterI(DescID(DISPLACEMENT_NORMAL_GROUP));
  BaseContainer* vector = description->GetParameterI(DescID(DISPLACEMENT_VECTOR_GROUP));
  // Both groups must be present, otherwise neither one's visibility is touched.
  if (normal && vector) {
    normal->SetBool(DESC_HIDE, mode != kModeNormal);
    vector->SetBool(DESC_HIDE, mode != kModeVector);
  }
  flags = DESCFLAGS_DESC(flags | DESCFLAGS_DESC_LOADED);
  return true;
}

Bool OstrelDisplacementShader::Message(GeListNode* element, Int32 type, void* data) {
  if (element && type == MSG_DESCRIPTION_POSTSETPARAMETER && data) {
    const auto* post = static_cast<const DescriptionPostSetValue*>(data);
    if (post->descid && post->descid->GetDepth() > 0 && (*post->descid)[0].id == kMode.id) {
      OstrelGvShaderNode node(static_cast<GvNode*>(element));
      OnDisplacementModeChanged(&node);
    }
  }
  return OstrelShaderGvOperatorData::Message(element, type, data);
}
