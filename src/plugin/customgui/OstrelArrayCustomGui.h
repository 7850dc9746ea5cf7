// The array GUI (1035660): an array value (1035661) edited as a count field, an optional
// enable check box ("SHOW_ENABLED") and one labelled row per element ("Value 1", ...) whose
// widget follows the element type. The count is capped at the array's limit.
#pragma once
#include "c4d.h"
#include "c4d_customguiplugin.h"

#include "plugin/datatypes/OstrelArrayDataTypeClass.h"
#include "plugin/customgui/OstrelCustomGuiData.h"

enum : Int32 {
  ARRAY_SHOW_ENABLED = 2000,  // setting
  ARRAY_COUNT = 1000,
  ARRAY_TOP = 1002,
  ARRAY_ROWS = 1003,
  ARRAY_ENABLED = 1004,
  ARRAY_WIDGET = 100000,     // + element
  ARRAY_LABEL = 200000,      // + element
  ARRAY_COMPONENT = 300000,  // + 3 x element + component (vector arrays)
};

class iOstrelArrayCustomGui : public iBaseCustomGui {
public:
  iOstrelArrayCustomGui(const BaseContainer& settings, GeDialog* parent, Int32 gadgetId);

  Bool CreateLayout() override;
  Bool InitValues() override;
  // A document change rebuilds the rows when their number no longer matches the count.
  Bool CoreMessage(Int32 id, const BaseContainer& msg) override;
  Bool Command(Int32 id, const BaseContainer& msg) override;
  // An array value becomes the gadget's (rows rebuilt when count or type changed); any other
  // value leaves it.
  Bool SetData(const TriState<GeData>& tristate) override;
  GeData GetData() override { return GeData(kOstrelArrayDataType, value_); }
  void LayoutModeChanged() override { Relayout(); }

  // Fills the rows group: a label and a widget per element.
  virtual void LayoutRows();
  // Number fields of Int32 and Float elements are sliders when the settings give a slider
  // range.
  bool UseSliders() const;
  bool IsShowEnabled() const { return settings_.GetBool(ARRAY_SHOW_ENABLED); }
  const OstrelArrayData& GetValue() const { return value_; }

private:
  void Relayout();

  OstrelArrayData value_;
  BaseContainer settings_;
  Int32 rowsBuilt_ = 0;
};

class OstrelArrayCustomGuiData : public OstrelCustomGuiDataOf<iOstrelArrayCustomGui> {
public:
  Int32 GetId() override { return kArrayCustomGuiId; }
  const Char* GetResourceSym() override { return "OSTREL_ARRAY"; }
  CustomProperty* GetProperties() override;
  Int32 GetResourceDataType(const Int32*& table) override {
    static constexpr Int32 kTypes[] = {kOstrelArrayDataType};
    return ResourceDataTypes(kTypes, table);
  }
};
