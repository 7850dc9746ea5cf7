// The Utilities command (1041492): does nothing itself; its sub-menu runs the material
// conversions and tools, the bakes and the cache flush. A Team Render process shows only
// the flush.
#pragma once
#include "plugin/commands/OstrelCommand.h"
#include "plugin/util/ids/PluginSharedIds.h"

class OstrelUtilitiesCommand : public OstrelCommand {
public:
  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;
  Bool ExecuteSubID(BaseDocument* doc, Int32 subid, GeDialog* parentManager) override;
  Bool GetSubContainer(BaseDocument* doc, BaseContainer& submenu, GeDialog* parentManager) override;
};
