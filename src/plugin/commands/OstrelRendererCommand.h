// The Renderer command (1039333): makes the renderer the render engine of the document's
// active render settings, adding its video post when they have none.
#pragma once
#include "plugin/commands/OstrelCommand.h"
#include "plugin/util/ids/PluginSharedIds.h"

class OstrelRendererCommand : public OstrelCommand {
public:
  // False when the document has no active render settings.
  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;
};
