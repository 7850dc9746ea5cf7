/*
 * Builds an image layer from its names: the type name is hashed into the id, and the AOV object or
 * else the id decides the data type.
 */
#include "plugin/registry/ImageLayer.h"

#include "ox/types.h"
#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/AovNames.h"
#include "plugin/registry/C4DOxAovs.h"
#include "plugin/util/ids/RendererAovs.h"

namespace {

uint8_t LayerDataType(BaseObject* object, Int32 id) {
  if (object) return static_cast<uint8_t>(object->GetDataInstance()->GetInt32(AOV_OBJECT_TYPE));
  if (id == AovIds::kBeauty) return OX_TYPE_RGBA;
  uint8_t type = 0;
  return C4DOxAovs::GetInstance(false)->TryGetAovType(id, type) ? type : OX_TYPE_RGB;
}

}  // namespace

// Members are initialised in the order the class declares them, so id is ready when LayerDataType
// reads it.
ImageLayer::ImageLayer(BaseObject* object_, const std::string& type_, const std::string& name_)
    : id(ParamIdHash(type_)), object(object_), name(name_), type(type_), dataType(LayerDataType(object_, id)) {}

ImageLayer::ImageLayer(BaseObject* object_, const std::string& composedName)
    : ImageLayer(object_, NormalizeAovName(composedName.c_str()), composedName) {}
