// Commands that turn the "standard_surface" nodes of the document's shader-network and
// renderer node materials into "openpbr_surface" nodes: of all materials, or of the
// selected ones.
#pragma once
#include "plugin/commands/OstrelCommand.h"

inline constexpr Int32 kConvertAllStandardSurfacesCommandId = 1063479;
inline constexpr Int32 kConvertSelectedStandardSurfacesCommandId = 1063480;

// Always true, also without a document.
class OstrelConvertAllStandardSurfaceToOpenPBRCommand : public OstrelCommand {
public:
  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;
};

class OstrelConvertSelectedStandardSurfaceToOpenPBRCommand : public OstrelCommand {
public:
  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;
};
