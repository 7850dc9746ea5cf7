// The host's unit-scale gadget (custom GUI 200000274): a number with a length unit, held as
// UnitScaleData (custom data type 200000275; "1.0 centimetres" when new). Reach it with
// GeDialog::FindCustomGui (id, CUSTOMGUI_UNITSCALE) and set or read its value with SetData /
// GetData; a value the user enters is reported to the dialog as the gadget's action with the
// UnitScaleData value under BFM_ACTION_VALUE (tests call Enter as the user). Main thread
// only.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_customdata.h"
#include "c4d_gedialog.h"

constexpr Int32 CUSTOMGUI_UNITSCALE = 200000274;

class UnitScaleCustomGui : public BaseCustomGui {
 public:
  UnitScaleCustomGui(const BaseContainer& settings, GeDialog* dialog, Int32 gadgetId);
  // A UnitScaleData value is shown; anything else is refused (false, unchanged).
  Bool SetData(const GeData& data) override;
  // The shown scale and unit as a UnitScaleData value.
  GeData GetData() override;
  // The user enters a scale and unit: shown, then reported to the dialog.
  void Enter(Float scale, DOCUMENT_UNIT unit);

 private:
  UnitScaleData value_;
};
#pragma GCC visibility pop
