// The Driver command (1040909): a new EXR driver object with a "beauty" AOV. Its sub-menu
// lists the renderer's driver types and the driver for the denoiser.
#pragma once
#include "plugin/commands/OstrelCommand.h"
#include "plugin/util/ids/RendererIds.h"
#include "plugin/util/ids/PluginSharedIds.h"

class OstrelDriverCommand : public OstrelCommand {
public:
  enum : Int32 { kExrDriver = EntryIds::kDriverExr };

  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;
  Bool ExecuteSubID(BaseDocument* doc, Int32 subid, GeDialog* parentManager) override;
  Bool GetSubContainer(BaseDocument* doc, BaseContainer& submenu, GeDialog* parentManager) override;
};
