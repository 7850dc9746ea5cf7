// The Light command (1035984): a new renderer point light. Its sub-menu lists the renderer's
// light types and opens the light manager.
#pragma once
#include "plugin/commands/OstrelCommand.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/PluginSharedIds.h"

class OstrelLightCommand : public OstrelCommand {
public:
  enum : Int32 { kPointLight = EntryIds::kPointLight };

  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;
  Bool ExecuteSubID(BaseDocument* doc, Int32 subid, GeDialog* parentManager) override;
  Bool GetSubContainer(BaseDocument* doc, BaseContainer& submenu, GeDialog* parentManager) override;
};
