// The New material command (1036354): a new shader-network material, first in the
// document's material list.
#pragma once
#include "plugin/commands/OstrelCommand.h"
#include "plugin/util/ids/CommandIds.h"

class NewOstrelMaterialCommand : public OstrelCommand {
public:
  // False when the material cannot be made.
  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;
};
