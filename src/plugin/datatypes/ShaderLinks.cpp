/*
 * Moves a shader link kept in separate companion parameters into one state container per
 * parameter, and switches a linked shader to automatic colour space. The companions are found by
 * hashing names built from node and parameter. Both operations accept a shader only through
 * GetOwnLinkedShader, so an element does not change one that belongs to another.
 */
#include "plugin/datatypes/ShaderLinks.h"

#include <string>

#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/util/documents/ObjectSubContainer.h"
#include "plugin/util/ids/ColorSpaceKeywordIds.h"

BaseShader* GetOwnLinkedShader(const BaseList2D& element, const BaseContainer& state) {
  BaseList2D* linked = state.GetLink(SHADERLINK_SHADER, nullptr);
  // Rejects an empty link, a link to something other than a shader, and a shader whose main object
  // is another element; the cast below relies on the type check.
  if (!linked || !linked->IsInstanceOf(Xbase) || linked->GetMain() != &element) return nullptr;
  return static_cast<BaseShader*>(linked);
}

ShaderLinkCompanionIds GetShaderLinkCompanionIds(const char* nodeName, const char* paramName) {
  // For node "a" and parameter "b" the hashed names are "a.b.type", "a.b_shader" and
  // "a.b_material"; a null name counts as empty.
  const std::string key = std::string(nodeName ? nodeName : "") + "." + (paramName ? paramName : "");
  return {ParamIdHash(key + ".type"), ParamIdHash(key + "_shader"), ParamIdHash(key + "_material")};
}

void GatherShaderLinkCompanions(BaseList2D* element, Int32 paramId, const char* nodeName, const char* paramName,
                                Int32 valueKind) {
  if (!element || !nodeName || !paramName) return;
  BaseContainer* data = element->GetDataInstance();
  const BaseDocument* doc = element->GetDocument();
  const ShaderLinkCompanionIds companions = GetShaderLinkCompanionIds(nodeName, paramName);
  BaseContainer state;
  // Modes in the state count from 1, the companion's from 0: a stored 0, or a missing entry,
  // becomes mode 1.
  state.SetInt32(SHADERLINK_MODE, data->GetInt32(companions.type) + 1);
  switch (valueKind) {
    case SHADERLINK_VALUE_INT:
      state.SetInt32(SHADERLINK_VALUE, data->GetInt32(paramId));
      break;
    case SHADERLINK_VALUE_FLOAT:
      state.SetFloat(SHADERLINK_VALUE, data->GetFloat(paramId));
      break;
    default:
      state.SetVector(SHADERLINK_VALUE, data->GetVector(paramId));
      break;
  }
  // A companion of an older scene may point at a shader of another element: the state
  // would later change or free it, so only the element's own shaders are taken over.
  BaseContainer companion;
  // Wrapped in a container because the ownership check reads its link from one.
  companion.SetLink(SHADERLINK_SHADER, data->GetLink(companions.shader, doc));
  state.SetLink(SHADERLINK_SHADER, GetOwnLinkedShader(*element, companion));
  state.SetLink(SHADERLINK_MATERIAL, data->GetLink(companions.material, doc));
  BaseContainer* states = data->GetContainerInstance(kObjectRecordsId);
  if (!states) {
    data->SetContainer(kObjectRecordsId, BaseContainer());
    // Fetched again so that the state goes into the container held by the element, not into the
    // temporary.
    states = data->GetContainerInstance(kObjectRecordsId);
  }
  states->SetContainer(paramId, state);
  // Writes the value back in the kind chosen above, so the parameter's entry and its state agree
  // in type and value.
  data->SetData(paramId, state.GetData(SHADERLINK_VALUE));
}

void ShaderLinkSetAutoColorSpace(BaseList2D* element, Int32 paramId) {
  if (!element) return;
  const BaseContainer* state = GetObjectSubContainer(element->GetDataInstance(), paramId, false);
  BaseShader* shader = state ? GetOwnLinkedShader(*element, *state) : nullptr;
  // Without a state, or with a shader that is not the element's own, nothing changes.
  if (!shader) return;
  BaseContainer* shaderData = shader->GetDataInstance();
  shaderData->SetBool(SHADER_COLORSPACE_AUTO, true);
  shaderData->SetString(SHADER_COLORSPACE_NAME, String(kColorSpaceAuto));
}
