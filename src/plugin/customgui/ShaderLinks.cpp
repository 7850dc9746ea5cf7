/*
 * Works on the record a shader-link parameter keeps in its element's settings. One function builds
 * the record from the companion parameters and the plain value and stores it under the parameter's
 * id; the other follows such a record to its shader and marks the colour space as automatic.
 */
#include "plugin/customgui/ShaderLinks.h"

#include <string>

#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/tag/ObjectSubContainer.h"

void AddShaderLinkDescription(BaseList2D* element, Int32 paramId, const char* entryName, const char* paramName,
                              Int32 valueKind) {
  if (!element || !entryName || !paramName) return;
  BaseContainer* settings = element->GetDataInstance();
  const BaseDocument* doc = element->GetDocument();
  const std::string full = std::string(entryName) + "." + paramName;
  BaseContainer record;
  // The companion counts from 0 and the record from 1: a stored 1 becomes 2, the texture mode, and
  // a missing entry reads as 0 and becomes 1, the constant.
  record.SetInt32(SHADERLINK_MODE, settings->GetInt32(ParamIdHash(full + ".type")) + 1);
  switch (valueKind) {
    case SHADERLINK_VALUE_INT:
      record.SetInt32(SHADERLINK_VALUE, settings->GetInt32(paramId));
      break;
    case SHADERLINK_VALUE_FLOAT:
      record.SetFloat(SHADERLINK_VALUE, settings->GetFloat(paramId));
      break;
    // Vector and colour constants share this branch, as does any unknown kind.
    default:
      record.SetVector(SHADERLINK_VALUE, settings->GetVector(paramId));
      break;
  }
  record.SetLink(SHADERLINK_SHADER, settings->GetLink(ParamIdHash(full + "_shader"), doc));
  record.SetLink(SHADERLINK_MATERIAL, settings->GetLink(ParamIdHash(full + "_material"), doc));
  BaseContainer* records = settings->GetContainerInstance(kObjectRecordsId);
  if (!records) {
    settings->SetContainer(kObjectRecordsId, BaseContainer());
    // Fetched again so that the record goes into the stored container, not into the temporary
    // passed above.
    records = settings->GetContainerInstance(kObjectRecordsId);
  }
  records->SetContainer(paramId, record);
  settings->SetData(paramId, record.GetData(SHADERLINK_VALUE));
}

void ShaderLinkSetAutoColorSpace(BaseList2D* element, Int32 paramId) {
  if (!element) return;
  const BaseContainer* record = GetObjectSubContainer(element->GetDataInstance(), paramId, false);
  BaseList2D* shader = record ? record->GetLink(SHADERLINK_SHADER, element->GetDocument()) : nullptr;
  if (!shader) return;
  BaseContainer* shaderSettings = shader->GetDataInstance();
  shaderSettings->SetString(SHADER_COLORSPACE_NAME, String("auto"));
  shaderSettings->SetBool(SHADER_COLORSPACE_AUTO, true);
}
