#include "plugin/registry/ImageLayer.h"

#include "plugin/registry/AbstractOxNodeEntries.h"
#include "plugin/registry/AovNames.h"
#include "plugin/registry/C4DOxAovs.h"

namespace {

constexpr uint8_t kTypeRgb = 5;
constexpr uint8_t kTypeRgba = 6;

uint8_t LayerDataType(BaseObject* object, Int32 id) {
  if (object) return static_cast<uint8_t>(object->GetDataInstance()->GetInt32(AOV_OBJECT_TYPE));
  if (id == ParamIdHash("RGBA")) return kTypeRgba;
  uint8_t type = 0;
  return C4DOxAovs::GetInstance(false)->TryGetAovType(id, type) ? type : kTypeRgb;
}

}  // namespace

ImageLayer::ImageLayer(BaseObject* object_, const std::string& type_, const std::string& name_)
    : id(ParamIdHash(type_)), object(object_), name(name_), type(type_), dataType(LayerDataType(object_, id)) {}

ImageLayer::ImageLayer(BaseObject* object_, const std::string& composedName)
    : ImageLayer(object_, NormalizeAovName(composedName.c_str()), composedName) {}
