// Commands that turn the "standard_surface" nodes of the document's shader-network and
// renderer node materials into "openpbr_surface" nodes: of all materials, or of the
// selected ones.
#pragma once
#include "plugin/commands/OstrelCommand.h"
#include "plugin/util/ids/CommandIds.h"

// Always true, also without a document.
class OstrelConvertAllStandardSurfaceToOpenPBRCommand : public OstrelCommand {
public:
  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;
};

class OstrelConvertSelectedStandardSurfaceToOpenPBRCommand : public OstrelCommand {
public:
  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;
};
