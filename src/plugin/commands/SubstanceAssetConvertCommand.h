// The Substance conversion command (1038816): each Substance asset selected in the document
// becomes a shader-network material, first in the material list, in one undo step.
#pragma once
#include "plugin/commands/OstrelCommand.h"
#include "plugin/util/ids/CommandIds.h"

class SubstanceAssetConvertCommand : public OstrelCommand {
public:
  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;
};
