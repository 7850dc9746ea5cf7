// Upgrades the retired surface, hair, skin and volume shader nodes of every shader-network
// material of the document to their current types, in place, in one undo step.
#pragma once
#include "plugin/commands/OstrelCommand.h"
#include "plugin/util/ids/CommandIds.h"

class Ostrel5ShaderConverterCommand : public OstrelCommand {
public:
  // Always true.
  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;
};
