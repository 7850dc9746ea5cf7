/*
 * Translates between component codes, the text that names them in ports, and the component indices
 * reported for links. One table indexed by the code serves the suffix, label and port lookups, so
 * they agree on which codes are known. GetLinkedOutput turns a link into a node, an output name
 * and a code, the three values GetOutputHostId and ComposeOutputName take to name the port.
 */
#include "plugin/registry/ParamComponents.h"

#include <string>

#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/C4DOxParam.h"

namespace {

struct ComponentRow {
  const char* suffix;
  const char* label;
  const char* portId;
};

// A row's position is its component code, so the order must follow the COMPONENT_ values:
// COMPONENT_X is 5 and finds "x". Row 0 is the whole value; its empty suffix makes the name
// builders leave out the dot.
constexpr ComponentRow kComponents[] = {
    {"", "", "output"},         {"r", "R", "output.r"}, {"g", "G", "output.g"}, {"b", "B", "output.b"},
    {"a", "A", "output.a"},     {"x", "X", "output.x"}, {"y", "Y", "output.y"}, {"z", "Z", "output.z"},
};

const ComponentRow* FindComponent(Int32 component) {
  if (component < 0 || component >= static_cast<Int32>(std::size(kComponents))) return nullptr;
  return &kComponents[component];
}

}  // namespace

const char* GetComponentSuffix(Int32 component) {
  const ComponentRow* row = FindComponent(component);
  return row ? row->suffix : "";
}

const char* GetComponentLabel(Int32 component) {
  const ComponentRow* row = FindComponent(component);
  return row ? row->label : "";
}

void GetTypeComponents(Int32 type, Int32 components[4]) {
  for (int i = 0; i < 4; ++i) components[i] = -1;
  switch (type) {
    case OX_TYPE_RGBA:
      // Alpha is added first and the RGB case supplies the rest, giving 1, 2, 3, 4. OX_TYPE_VECTOR
      // does the same with z and ends as 5, 6, 7, -1.
      components[3] = COMPONENT_A;
      [[fallthrough]];
    case OX_TYPE_RGB:
      components[0] = COMPONENT_R;
      components[1] = COMPONENT_G;
      components[2] = COMPONENT_B;
      break;
    case OX_TYPE_VECTOR:
      components[2] = COMPONENT_Z;
      [[fallthrough]];
    case OX_TYPE_VECTOR2:
      components[0] = COMPONENT_X;
      components[1] = COMPONENT_Y;
      break;
    default:
      break;
  }
}

void GetParamComponents(const C4DOxParam* param, Int32 components[4]) {
  GetTypeComponents(param ? param->type : OX_TYPE_UNDEFINED, components);
}

maxon::Id GetOutputPortId(Int32 component) {
  const ComponentRow* row = FindComponent(component);
  return row ? maxon::Id(row->portId) : maxon::Id();
}

Int32 GetLinkComponent(Int32 outputType, int componentIndex) {
  if (componentIndex < 0) return COMPONENT_WHOLE;
  // Link indices count from 0 within the type: index 2 is 1 + 2 = COMPONENT_B on a colour and 5 +
  // 2 = COMPONENT_Z on a vector.
  if (outputType == OX_TYPE_RGB || outputType == OX_TYPE_RGBA)
    return componentIndex <= 3 ? COMPONENT_R + componentIndex : COMPONENT_WHOLE;
  if (outputType == OX_TYPE_VECTOR || outputType == OX_TYPE_VECTOR2)
    return componentIndex <= 2 ? COMPONENT_X + componentIndex : COMPONENT_WHOLE;
  return COMPONENT_WHOLE;
}

void GetLinkedOutput(const OtNode* node, OtString paramName, OtNode*& sourceNode, OtString& outputName,
                     Int32& component) {
  sourceNode = nullptr;
  component = COMPONENT_WHOLE;
  if (!node || !OxNodeIsLinked(node, paramName)) return;
  int outputIndex = -1;
  int componentIndex = -1;
  sourceNode = OxNodeGetLinkOutput(node, paramName, outputIndex, componentIndex);
  if (!sourceNode) return;
  const OtNodeEntry* entry = OxNodeGetNodeEntry(sourceNode);
  // A negative index names no particular output. An entry that lists none is typed by the entry
  // itself; otherwise its first output stands in.
  if (outputIndex < 0) {
    if (OxNodeEntryGetNumOutputs(entry) < 1) {
      component = GetLinkComponent(OxNodeEntryGetOutputType(entry), componentIndex);
      return;
    }
    outputIndex = 0;
  }
  const OtParamEntry* output = OxNodeEntryGetOutput(entry, outputIndex);
  if (!output) {
    outputName = OtString();
    return;
  }
  outputName = OxParamGetName(output);
  if (componentIndex < 0) return;
  component = GetLinkComponent(OxParamGetType(output), componentIndex);
}

Int32 GetOutputHostId(const OtNode* sourceNode, OtString outputName, Int32 component) {
  if (!sourceNode) return 0;
  const OtNodeEntry* entry = OxNodeGetNodeEntry(sourceNode);
  if (!outputName.empty()) {
    std::string text = OxNodeEntryGetName(entry).str() + "." + outputName.str();
    const std::string suffix = GetComponentSuffix(component);
    if (!suffix.empty()) text += "." + suffix;
    return ParamIdHash(text);
  }
  // An empty name on an entry with named outputs is retried with the first one. The retry has a
  // name to hash, so it goes no deeper.
  if (OxNodeEntryGetNumOutputs(entry) > 0)
    if (const OtParamEntry* first = OxNodeEntryGetOutput(entry, 0); first && !OxParamGetName(first).empty())
      return GetOutputHostId(sourceNode, OxParamGetName(first), component);
  return component;
}

maxon::Id ComposeOutputName(const OtNode* /*sourceNode*/, OtString outputName, Int32 component) {
  std::string text = outputName.empty() ? std::string("output") : outputName.str();
  const std::string suffix = GetComponentSuffix(component);
  if (!suffix.empty()) text += "." + suffix;
  return maxon::Id(text.c_str());
}
