#include "plugin/customgui/OstrelDataTypes.h"

#include <memory>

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

}  // namespace

void RegisterOstrelDataTypes() {
  Register<OstrelArrayData>(kOstrelArrayDataType);
  Register<OstrelVColorData>(kVertexColorDataTypeId);
  Register<OstrelSavePathData>(kOstrelSavePathDataType);
  Register<OstrelFloatPerChannelData>(kOstrelFloatPerChannelDataType);
  Register<OstrelClosureData>(kClosureDataTypeId);
  Register<OstrelFilterData>(kOstrelFilterDataType);
}
