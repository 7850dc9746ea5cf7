/*
 * Implements a constant node whose numeric inputs mirror one another. When a parameter has been
 * set, Message passes its id to SyncInputs, which rewrites the other numeric inputs in the node's
 * container. GetDDescription separately reads the selected data type and hides the inputs that
 * don't belong to it. The text input takes no part in the mirroring.
 */
#include "plugin/shadernodes/OstrelValueShader.h"
#include "plugin/util/ids/RendererIds.h"

#include <cmath>
#include <limits>

#include "c4d_description.h"
#include "c4d_memory.h"

namespace {

// Each input and the data type that shows it.
struct ShownInput {
  Int32 id;
  // Compared with VALUE_DATA_TYPE, so the numbers must stay equal to the stored choices.
  Int32 dataType;
};
constexpr ShownInput kInputs[] = {
    {VALUE_INPUT_INT, 0},    {VALUE_INPUT_FLOAT, 1},  {VALUE_INPUT_VECTOR, 2},
    {VALUE_INPUT_COLOR, 3},  {VALUE_INPUT_STRING, 4}, {VALUE_INPUT_VECTOR_METER, 6},
};
// Must match the colour row of kInputs, or a new node would show a different input.
constexpr Int32 kColorDataType = 3;

// The scalars take only the x component: (2.7, 5, 9) gives integer 2 and float 2.7. The changed
// vector is left out because it already holds the value.
void SyncFromVector(BaseContainer& data, const Vector& v, Int32 changed) {
  data.SetInt32(VALUE_INPUT_INT, SaturatingTruncate(v.x));
  data.SetFloat(VALUE_INPUT_FLOAT, v.x);
  for (Int32 id : {VALUE_INPUT_VECTOR, VALUE_INPUT_VECTOR_METER, VALUE_INPUT_COLOR})
    if (id != changed) data.SetVector(id, v);
}

// Other ids, such as the text or the data type, fall to the default and change nothing.
void SyncInputs(BaseContainer& data, Int32 changed) {
  switch (changed) {
    case VALUE_INPUT_COLOR:
    case VALUE_INPUT_VECTOR:
    case VALUE_INPUT_VECTOR_METER: SyncFromVector(data, data.GetVector(changed), changed); break;
    // A float of 2.7 gives integer 2 and vectors of (2.7, 2.7, 2.7).
    case VALUE_INPUT_FLOAT: {
      const Float f = data.GetFloat(VALUE_INPUT_FLOAT);
      data.SetInt32(VALUE_INPUT_INT, SaturatingTruncate(f));
      for (Int32 id : {VALUE_INPUT_VECTOR, VALUE_INPUT_VECTOR_METER, VALUE_INPUT_COLOR}) data.SetVector(id, Vector(f));
      break;
    }
    case VALUE_INPUT_INT: {
      const Float i = static_cast<Float>(data.GetInt32(VALUE_INPUT_INT));
      data.SetFloat(VALUE_INPUT_FLOAT, i);
      for (Int32 id : {VALUE_INPUT_VECTOR, VALUE_INPUT_VECTOR_METER, VALUE_INPUT_COLOR}) data.SetVector(id, Vector(i));
      break;
    }
    default: break;
  }
}

}  // namespace

// The checks come before the cast because converting NaN or an out-of-range float to an integer is
// undefined in C++. So 3e9 gives 2147483647 and -2.7 gives -2.
Int32 SaturatingTruncate(Float value) {
  if (std::isnan(value)) return 0;
  constexpr Float kMax = static_cast<Float>(std::numeric_limits<Int32>::max());
  constexpr Float kMin = static_cast<Float>(std::numeric_limits<Int32>::min());
  if (value >= kMax) return std::numeric_limits<Int32>::max();
  if (value <= kMin) return std::numeric_limits<Int32>::min();
  return static_cast<Int32>(std::trunc(value));
}

NodeData* OstrelValueShader::Alloc() { return NewObjClear<OstrelValueShader>(); }
String OstrelValueShader::GetNodeEntryName(GvNode*) { return String(EntryNames::kValue); }

void OstrelValueShader::InitDefaults(GvNode* node) {
  if (node) {
    BaseContainer& data = *node->GetOpContainerInstance();
    data.SetInt32(VALUE_DATA_TYPE, kColorDataType);
    data.SetInt32(VALUE_INPUT_INT, 0);
    data.SetFloat(VALUE_INPUT_FLOAT, 0.0);
    data.SetVector(VALUE_INPUT_VECTOR, Vector());
    data.SetVector(VALUE_INPUT_VECTOR_METER, Vector());
    data.SetVector(VALUE_INPUT_COLOR, Vector());
    data.SetString(VALUE_INPUT_STRING, String());
  }
  // Cleared before the base call, so the base initialises with the flag already off.
  applyEntryDefaults = false;
  OstrelShaderGvOperatorData::InitDefaults(node);
}

// The base fills the description first, since only parameters already in it can be hidden. An id
// the description lacks is skipped.
Bool OstrelValueShader::GetDDescription(const GeListNode* element, Description* description,
                                        DESCFLAGS_DESC& flags) const {
  OstrelShaderGvOperatorData::GetDDescription(element, description, flags);
  if (!element || !description) return false;
  const Int32 dataType = static_cast<const GvNode*>(element)->GetOpContainerInstance()->GetInt32(VALUE_DATA_TYPE);
  for (const ShownInput& input : kInputs)
    if (BaseContainer* settings = description->GetParameterI(DescID(input.id)))
      settings->SetBool(DESC_HIDE, dataType != input.dataType);
  flags = DESCFLAGS_DESC(flags | DESCFLAGS_DESC_LOADED);
  return true;
}

// Only the first level of the id is used, so editing one component of a vector still syncs as that
// vector. The message reaches the base in every case.
Bool OstrelValueShader::Message(GeListNode* element, Int32 type, void* data) {
  if (element && type == MSG_DESCRIPTION_POSTSETPARAMETER && data) {
    const auto* post = static_cast<const DescriptionPostSetValue*>(data);
    if (post->descid && post->descid->GetDepth() > 0)
      SyncInputs(*static_cast<GvNode*>(element)->GetOpContainerInstance(), (*post->descid)[0].id);
  }
  return OstrelShaderGvOperatorData::Message(element, type, data);
}
