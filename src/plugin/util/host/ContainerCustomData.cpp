/*
 * Reaches custom data payloads inside host values and containers; the create function builds on
 * the writable lookup.
 */
#include "plugin/util/host/ContainerCustomData.h"

#include "c4d_basecontainer.h"
#include "c4d_gedata.h"

const CustomDataType* GetConstCustomData(const GeData& value, Int32 type) { return value.GetCustomDataType(type); }

CustomDataType* GetCustomData(GeData& value, Int32 type) { return value.GetCustomDataType(type); }

const CustomDataType* GetContainerCustomData(const BaseContainer& data, Int32 id, Int32 type) {
  return data.GetCustomDataType(id, type);
}

CustomDataType* GetContainerCustomDataWritable(BaseContainer& data, Int32 id, Int32 type) {
  GeData* value = data.GetDataPointer(id);
  return value ? value->GetCustomDataType(type) : nullptr;
}

// An entry of another type also counts as missing, so SetData replaces it. The payload is taken
// from the stored value that SetData returns, not from the temporary, which dies with the
// statement.
CustomDataType* GetOrCreateContainerCustomData(BaseContainer& data, Int32 id, Int32 type) {
  if (CustomDataType* existing = GetContainerCustomDataWritable(data, id, type)) return existing;
  GeData* stored = data.SetData(id, GeData(type, DEFAULTVALUE));
  return stored ? stored->GetCustomDataType(type) : nullptr;
}
