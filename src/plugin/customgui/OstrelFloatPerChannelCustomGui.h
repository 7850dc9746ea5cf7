// The float-per-channel GUI (1055696): a float-per-channel value (1055695) edited as one
// number for every channel ("single") or one number per channel ("per channel"), with a
// popup to switch. The rows follow the mode; alpha shows only with "SHOW_ALPHA".
#pragma once
#include "c4d.h"
#include "c4d_customguiplugin.h"

#include "plugin/customgui/OstrelCustomGuiData.h"
#include "plugin/datatypes/OstrelFloatPerChannelDataTypeClass.h"

enum : Int32 {
  FLOATPERCHANNEL_SHOW_ALPHA = 1020,  // setting
  FLOATPERCHANNEL_GROUP = 1000,
  FLOATPERCHANNEL_ROWS = 1001,
  FLOATPERCHANNEL_MODE = 1100,
  // Fields 1101 + 2 x channel (value, r, g, b, a); each label is its field's id + 1.
  FLOATPERCHANNEL_VALUE = 1101,
  FLOATPERCHANNEL_RED = 1103,
  FLOATPERCHANNEL_GREEN = 1105,
  FLOATPERCHANNEL_BLUE = 1107,
  FLOATPERCHANNEL_ALPHA = 1109,
};

class iOstrelFloatPerChannelCustomGui : public iBaseCustomGui {
public:
  iOstrelFloatPerChannelCustomGui(const BaseContainer& settings, GeDialog* parent, Int32 gadgetId);

  Bool CreateLayout() override;
  Bool InitValues() override;
  Bool Command(Int32 id, const BaseContainer& msg) override;
  // A float-per-channel value becomes the gadget's (the rows follow its mode); any other value
  // leaves it.
  Bool SetData(const TriState<GeData>& tristate) override;
  GeData GetData() override { return GeData(kOstrelFloatPerChannelDataType, value_); }
  void LayoutModeChanged() override { Relayout(); }

  // Fills the outer group: the rows of the mode and the mode popup.
  virtual void LayoutRows();
  const OstrelFloatPerChannelData& GetValue() const { return value_; }

private:
  void Relayout();

  BaseContainer settings_;
  OstrelFloatPerChannelData value_;
};

class OstrelFloatPerChannelCustomGuiData : public OstrelCustomGuiDataOf<iOstrelFloatPerChannelCustomGui> {
public:
  Int32 GetId() override { return kFloatPerChannelCustomGuiId; }
  const Char* GetResourceSym() override { return "OSTREL_FLOATPERCHANNEL"; }
  CustomProperty* GetProperties() override { return FloatPerChannelGuiProperties(); }
  Int32 GetResourceDataType(const Int32*& table) override {
    static constexpr Int32 kTypes[] = {kOstrelFloatPerChannelDataType};
    return ResourceDataTypes(kTypes, table);
  }
};
