// The data type of the plug-in's material-preview records (1036485). Files keep the size,
// type and scene name; the material pointer is set again when the material is read.
#pragma once
#include "plugin/customgui/OstrelDataTypeClass.h"
#include "plugin/customgui/OstrelMatPreviewData.h"

class OstrelMatPreviewDataTypeClass : public OstrelValueDataTypeClass<OstrelMatPreviewData, kOstrelMatPreviewDataType> {
public:
  const Char* GetResourceSym() override { return "OSTREL_MATPREVIEW"; }
  CustomProperty* GetProperties() override;

protected:
  Int32 CompareValues(const OstrelMatPreviewData& a, const OstrelMatPreviewData& b) override;
  Bool Write(const OstrelMatPreviewData& value, HyperFile& file) override;
  Bool Read(OstrelMatPreviewData& value, HyperFile& file, Int32 level) override;
};
