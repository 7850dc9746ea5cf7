// The data type of save-path values (1036270): where an output is written.
#pragma once
#include "plugin/datatypes/OstrelDataTypeClass.h"
#include "plugin/datatypes/OstrelSavePathData.h"

inline constexpr Int32 kSavePathCustomGuiId = 1036271;

class OstrelSavePathDataTypeClass : public OstrelValueDataTypeClass<OstrelSavePathData, kOstrelSavePathDataType> {
public:
  const Char* GetResourceSym() override { return "OSTREL_SAVEPATH"; }
  CustomProperty* GetProperties() override;
  void GetDefaultProperties(BaseContainer& settings) override {
    SetDefaultGuiProperties(settings, 0, kSavePathCustomGuiId);
  }

protected:
  // By mode, then by the file name's text.
  Int32 CompareValues(const OstrelSavePathData& a, const OstrelSavePathData& b) override;
  // Mode, then the file name.
  Bool Write(const OstrelSavePathData& value, HyperFile& file) override;
  Bool Read(OstrelSavePathData& value, HyperFile& file, Int32 level) override;
};
