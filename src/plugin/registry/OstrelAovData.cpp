/*
 * Builds an AOV record from names: the AOV name, given or normalised from the layer name, is
 * hashed into the id, and GetType then derives the type.
 */
#include "plugin/registry/OstrelAovData.h"

#include "c4d_baseobject.h"
#include "plugin/registry/AovNames.h"
#include "plugin/registry/C4DOxAovs.h"
#include "plugin/util/ids/RendererAovs.h"

OstrelAovData::OstrelAovData(BaseObject* source, const char* aov, const char* layer)
    : id(aov ? ParamIdHash(aov) : 0), object(source), layerName(layer ? layer : ""), aovName(aov ? aov : "") {
  type = GetType();
}

OstrelAovData::OstrelAovData(BaseObject* source, const char* name)
    : object(source), layerName(name ? name : ""), aovName(NormalizeAovName(name)) {
  // Must precede GetType, which goes by the id when there is no object.
  id = ParamIdHash(aovName);
  type = GetType();
}

uint8_t OstrelAovData::GetType() const {
  if (object) {
    const BaseContainer* data = object->GetDataInstance();
    // An object without a container yields 0, not the fallback 5.
    return static_cast<uint8_t>(data ? data->GetInt32(AOV_OBJECT_TYPE, 0) : 0);
  }
  if (id == AovIds::kBeauty) return 6;
  C4DOxAovs* registry = C4DOxAovs::GetInstance(true);
  return registry->Contains(id) ? registry->GetAovType(id) : 5;
}
