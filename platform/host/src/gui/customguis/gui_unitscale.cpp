/*
 * Keeps a scale and its unit for a gadget: values handed in are stored silently, while entered
 * ones are also reported to the dialog.
 */
#include "c4d_customgui_unitscale.h"

UnitScaleCustomGui::UnitScaleCustomGui(const BaseContainer& settings, GeDialog* dialog, Int32 gadgetId)
    : BaseCustomGui(settings, dialog, gadgetId) {
  value_.SetUnitScale(1.0, DOCUMENT_UNIT_CM);
}

Bool UnitScaleCustomGui::SetData(const GeData& data) {
  const auto* value = data.GetCustomDataType<UnitScaleData>(CUSTOMDATATYPE_UNITSCALE);
  // A value of another type keeps the current scale and unit.
  if (!value) return false;
  Float scale = 1.0;
  DOCUMENT_UNIT unit = DOCUMENT_UNIT_CM;
  value->GetUnitScale(scale, unit);
  value_.SetUnitScale(scale, unit);
  return true;
}

GeData UnitScaleCustomGui::GetData() { return GeData(CUSTOMDATATYPE_UNITSCALE, value_); }

void UnitScaleCustomGui::Enter(Float scale, DOCUMENT_UNIT unit) {
  value_.SetUnitScale(scale, unit);
  NotifyDialog(GetData());
}
