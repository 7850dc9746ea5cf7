// The Renderer command (1039333): makes the renderer the render engine of the document's
// active render settings, adding its video post when they have none.
#pragma once
#include "plugin/commands/OstrelCommand.h"

inline constexpr Int32 kRendererCommandId = 1039333;

class OstrelRendererCommand : public OstrelCommand {
public:
  // False when the document has no active render settings.
  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;
};
