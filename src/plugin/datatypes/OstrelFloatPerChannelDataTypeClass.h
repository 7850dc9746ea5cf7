// The data type of float-per-channel values (1055695).
#pragma once
#include "plugin/datatypes/OstrelDataTypeClass.h"
#include "plugin/datatypes/OstrelFloatPerChannelData.h"
#include "plugin/util/ids/PluginSharedIds.h"

class OstrelFloatPerChannelDataTypeClass
    : public OstrelValueDataTypeClass<OstrelFloatPerChannelData, kOstrelFloatPerChannelDataType> {
public:
  const Char* GetResourceSym() override { return "OSTREL_FLOATPERCHANNEL"; }
  CustomProperty* GetProperties() override;
  void GetDefaultProperties(BaseContainer& settings) override {
    SetDefaultGuiProperties(settings, 1, kFloatPerChannelCustomGuiId);
  }

protected:
  // Mode, value, r, g, b, a: the first field that is smaller or greater decides (a NaN
  // passes on to the next field).
  Int32 CompareValues(const OstrelFloatPerChannelData& a, const OstrelFloatPerChannelData& b) override;
  // Mode, then value, r, g, b and a; the same at every level.
  Bool Write(const OstrelFloatPerChannelData& value, HyperFile& file) override;
  Bool Read(OstrelFloatPerChannelData& value, HyperFile& file, Int32 level) override;
};

// The property words of the float-per-channel GUI.
CustomProperty* FloatPerChannelGuiProperties();
