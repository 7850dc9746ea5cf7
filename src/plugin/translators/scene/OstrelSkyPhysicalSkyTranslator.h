// Sky object in physical-sky mode → "physical_sky" node named after the sky's path with
// "_physical_sky", owned by the sky translator. Its "X", "Y", "Z" carry the sky's
// orientation. Dirty state read: the framework's. Motion keys: none.
#pragma once
#include "plugin/translators/framework/AbstractTranslator.h"
#include "plugin/util/ids/RendererIds.h"

class OstrelSkyPhysicalSkyTranslator : public AbstractTranslator {
public:
  OstrelSkyPhysicalSkyTranslator(BaseList2D* element, RenderContext* context);

  BaseTag* GetHostObject(bool useOverride) override {
    (void)useOverride;
    return nullptr;
  }
  String GetElementPath() override;
  const char* GetNodeEntryName() override { return EntryNames::kPhysicalSky; }
  void PrepareMotionKeys(Int32 keyCount) override { (void)keyCount; }
  void Export(Int32 step) override;
};
