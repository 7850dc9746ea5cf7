// The command that removes the document's light groups no light uses (1058442), and tells
// open windows (the light-group change notice, core message 1039255 code 1067).
#pragma once
#include "plugin/commands/OstrelCommand.h"
#include "plugin/util/ids/PluginSharedIds.h"

class OstrelRemoveUnusedLightGroupsCommand : public OstrelCommand {
public:
  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;
};
