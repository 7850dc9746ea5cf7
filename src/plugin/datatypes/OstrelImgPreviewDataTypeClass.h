// The data type of image-preview values (1037732): the previewed file and the size choice.
#pragma once
#include "plugin/datatypes/OstrelDataTypeClass.h"
#include "plugin/datatypes/OstrelImgPreviewData.h"

class OstrelImgPreviewDataTypeClass : public OstrelValueDataTypeClass<OstrelImgPreviewData, kOstrelImgPreviewDataType> {
public:
  const Char* GetResourceSym() override { return "OSTREL_IMGPREVIEW"; }
  CustomProperty* GetProperties() override;
  void GetDefaultProperties(BaseContainer& settings) override {
    SetDefaultGuiProperties(settings, 0, kOstrelImgPreviewCustomGui);
  }

protected:
  Int32 CompareValues(const OstrelImgPreviewData& a, const OstrelImgPreviewData& b) override;
  // The file name, then the size.
  Bool Write(const OstrelImgPreviewData& value, HyperFile& file) override;
  Bool Read(OstrelImgPreviewData& value, HyperFile& file, Int32 level) override;
};
