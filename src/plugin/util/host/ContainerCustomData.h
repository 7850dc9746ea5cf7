// Payloads of custom data types held in host values and containers.
#pragma once
#include "c4d_types.h"

class BaseContainer;
class GeData;
struct CustomDataType;

// Custom data payloads of a given custom type id; null when the value is of another type.
const CustomDataType* GetConstCustomData(const GeData& value, Int32 type);
CustomDataType* GetCustomData(GeData& value, Int32 type);
const CustomDataType* GetContainerCustomData(const BaseContainer& data, Int32 id, Int32 type);
CustomDataType* GetContainerCustomDataWritable(BaseContainer& data, Int32 id, Int32 type);
// The entry's payload, stored with the type's default content first when missing.
CustomDataType* GetOrCreateContainerCustomData(BaseContainer& data, Int32 id, Int32 type);
