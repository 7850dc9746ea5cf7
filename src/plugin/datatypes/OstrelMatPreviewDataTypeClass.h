// The data type of the plug-in's material-preview values (1036485). Files keep nothing of
// a value: a material sets its value up again from its host preview settings when it is
// read.
#pragma once
#include "plugin/datatypes/OstrelDataTypeClass.h"
#include "plugin/datatypes/OstrelMatPreviewData.h"

class OstrelMatPreviewDataTypeClass : public OstrelValueDataTypeClass<OstrelMatPreviewData, kOstrelMatPreviewDataType> {
public:
  const Char* GetResourceSym() override { return kOstrelMatPreviewResourceSym; }
  CustomProperty* GetProperties() override;
  void GetDefaultProperties(BaseContainer& settings) override {
    SetDefaultGuiProperties(settings, 0, kOstrelMatPreviewCustomGui);
  }

protected:
  // By material address first; values of one material order by size, type and scene, so a
  // changed setting is a change.
  Int32 CompareValues(const OstrelMatPreviewData& a, const OstrelMatPreviewData& b) override;
  Bool Write(const OstrelMatPreviewData&, HyperFile&) override { return true; }
  Bool Read(OstrelMatPreviewData&, HyperFile&, Int32) override { return true; }
};
