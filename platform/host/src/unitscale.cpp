/*
 * Creates, frees and fills values that pair a scale with a document unit, and sees that their data
 * type is registered before the first one is allocated.
 */
#include "customgui_unitscale.h"

#include <memory>

#include "c4d_memory.h"

UnitScaleData* UnitScaleData::Alloc() {
  RegisterUnitScaleDataType();
  return NewObjClear<UnitScaleData>();
}

void UnitScaleData::Free(UnitScaleData*& data) { DeleteObj(data); }

Bool UnitScaleData::GetUnitScale(Float& scale, DOCUMENT_UNIT& unit) const {
  scale = _scale;
  unit = _unit;
  return true;
}

Bool UnitScaleData::SetUnitScale(Float scale, DOCUMENT_UNIT unit) {
  _scale = scale;
  _unit = unit;
  return true;
}

void RegisterUnitScaleDataType() {
  // The static's initialiser runs once, even when threads arrive together, and a handler already
  // present is kept.
  static const bool registered = [] {
    if (!FindCustomDataTypeHandler(CUSTOMDATATYPE_UNITSCALE)) {
      RegisterCustomDataTypeHandler(CUSTOMDATATYPE_UNITSCALE, std::make_shared<SimpleCustomDataTypeHandler<UnitScaleData>>());
    }
    return true;
  }();
  (void)registered;
}
