// Subdivision surfaces (host type 1007455). With the renderer object tag's
// "ostrel_subdivision_tag.enabled" on, the host-subdivided cache is exported through child
// translators and the surface's own children are hidden; otherwise the surface makes no
// children and its children render on their own (the polygon-mesh translator reads the
// surface's settings then).
#pragma once
#include "plugin/translators/geometry/ObjectGeneratorTranslator.h"

class SubdivisionSurfaceTranslator : public ObjectGeneratorTranslator {
public:
  SubdivisionSurfaceTranslator(BaseList2D* element, RenderContext* context);
  bool IsEnabled() override;
  bool ShouldExportChild(BaseList2D* child) override;
  Int32 GetTagNodeEntryId() override;
  bool NeedsDocumentPasses() override;

private:
  // The object tag with its subdivision switch on.
  bool IsTagSwitchOn();
};
