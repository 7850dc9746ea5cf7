#include "plugin/customgui/OstrelDataTypes.h"

#include <memory>

#include "c4d_hyperfile.h"

#include "plugin/customgui/OstrelArrayData.h"
#include "plugin/customgui/OstrelClosureData.h"
#include "plugin/customgui/OstrelFilterData.h"
#include "plugin/customgui/OstrelFloatPerChannelData.h"
#include "plugin/customgui/OstrelSavePathData.h"
#include "plugin/customgui/OstrelVColorData.h"

namespace {

template <class T>
void Register(Int32 type) {
  if (!FindCustomDataTypeHandler(type))
    RegisterCustomDataTypeHandler(type, std::make_shared<SimpleCustomDataTypeHandler<T>>());
}

// Array values are stored with the document: switch, element type, count, values, default.
class ArrayDataHandler : public SimpleCustomDataTypeHandler<OstrelArrayData> {
public:
  Bool Write(const CustomDataType* data, HyperFile* file) const override {
    const auto* array = static_cast<const OstrelArrayData*>(data);
    if (!file->WriteInt32(array->enabled) || !file->WriteInt32(array->elementDataType) ||
        !file->WriteInt32(array->GetCount()))
      return false;
    for (const GeData& value : array->values)
      if (!file->WriteGeData(value)) return false;
    return file->WriteGeData(array->defaultValue);
  }
  Bool Read(CustomDataType* data, HyperFile* file, Int32) const override {
    auto* array = static_cast<OstrelArrayData*>(data);
    Int32 count = 0;
    if (!file->ReadInt32(&array->enabled) || !file->ReadInt32(&array->elementDataType) || !file->ReadInt32(&count) ||
        count < 0)
      return false;
    // Values are read one by one: a damaged count ends at the end of the data, not in memory.
    array->values.clear();
    for (Int32 i = 0; i < count; ++i) {
      GeData value;
      if (!file->ReadGeData(&value)) return false;
      array->values.push_back(value);
    }
    return file->ReadGeData(&array->defaultValue);
  }
};

}  // namespace

void RegisterOstrelDataTypes() {
  if (!FindCustomDataTypeHandler(kOstrelArrayDataType))
    RegisterCustomDataTypeHandler(kOstrelArrayDataType, std::make_shared<ArrayDataHandler>());
  Register<OstrelVColorData>(kVertexColorDataTypeId);
  Register<OstrelSavePathData>(kOstrelSavePathDataType);
  Register<OstrelFloatPerChannelData>(kOstrelFloatPerChannelDataType);
  Register<OstrelClosureData>(kClosureDataTypeId);
  Register<OstrelFilterData>(kOstrelFilterDataType);
}
