// Object-mask tag (1034693) on a shape → an AOV-write node that writes a constant mask into
// the tag's AOV while passing the shape's shading through: FLOAT 1.0, or the chosen RGB /
// RGBA channels as 1 (mask type 0, 1, 2). Step 0 only; dirty state: the tag base's.
#pragma once
#include "plugin/translators/tags/OstrelCustomAOVTagTranslator.h"

class OstrelObjectMaskTagTranslator : public OstrelCustomAOVTagTranslator {
public:
  OstrelObjectMaskTagTranslator(BaseList2D* tag, RenderContext* context)
      : OstrelObjectMaskTagTranslator("OstrelObjectMaskTagTranslator", tag, context) {}

  const char* GetNodeEntryName() override;
  void Export(Int32 step) override;
  bool GetBlendOpacity() override;
  BaseList2D* GetAovInputElement() override { return nullptr; }

protected:
  OstrelObjectMaskTagTranslator(const char* className, BaseList2D* tag, RenderContext* context);
  // The custom AOV part, then the constant mask.
  void ExportMask();
};
