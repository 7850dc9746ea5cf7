#include "plugin/parameters/OstrelFilterDataTypeClass.h"

#include "c4d_hyperfile.h"

namespace {
constexpr Int32 kFilterConversions[] = {kOstrelFilterDataType};
}  // namespace

CustomProperty* OstrelFilterDataTypeClass::GetProperties() {
  static CustomProperty properties[] = {{CUSTOMTYPE_FLAG, 2001, "HIDE_TYPES"}, {CUSTOMTYPE_END, 0, nullptr}};
  return properties;
}

Int32 OstrelFilterDataTypeClass::GetConversionsFrom(const Int32*& table) {
  table = kFilterConversions;
  return 1;
}

Bool OstrelFilterDataTypeClass::GetDParameter(const CustomDataType* data, const DescID& id, GeData& value,
                                              DESCFLAGS_GET& flags) {
  if (!data || id.GetDepth() < 1) return false;
  const auto* filter = static_cast<const OstrelFilterData*>(data);
  const Int32 param = id[0].id;
  if (param == kFilterTypeParameter) {
    value = GeData(filter->type);
  } else {
    const GeData* stored = filter->params.GetDataPointer(param);
    value = stored ? *stored : GeData();
  }
  flags = flags | DESCFLAGS_GET_PARAM_GET;
  return true;
}

Bool OstrelFilterDataTypeClass::SetDParameter(CustomDataType* data, const DescID& id, const GeData& value,
                                              DESCFLAGS_SET& flags) {
  if (!data || id.GetDepth() < 1) return false;
  auto* filter = static_cast<OstrelFilterData*>(data);
  const Int32 param = id[0].id;
  if (param == kFilterTypeParameter)
    filter->SetFilterType(value.GetInt32());
  else
    filter->params.SetData(param, value);
  flags = flags | DESCFLAGS_SET_PARAM_SET;
  return true;
}

Int32 OstrelFilterDataTypeClass::CompareValues(const OstrelFilterData& a, const OstrelFilterData& b) {
  if (const Int32 order = OrderOf(a.type, b.type)) return order;
  return a.params == b.params ? 0 : 1;
}

Bool OstrelFilterDataTypeClass::Write(const OstrelFilterData& value, HyperFile& file) {
  return file.WriteInt32(value.type) && file.WriteContainer(value.params);
}

Bool OstrelFilterDataTypeClass::Read(OstrelFilterData& value, HyperFile& file, Int32 level) {
  if (level < 1) return true;
  Int32 type = 0;
  BaseContainer params;
  if (!file.ReadInt32(&type) || !file.ReadContainer(&params, true)) return false;
  value.type = type;
  value.params = params;
  return true;
}
