// The Flush caches command (1034280): empties the core's caches, the viewport texture cache
// and the Substance texture cache folders. Its sub-menu flushes one kind each.
#pragma once
#include "plugin/commands/OstrelCommand.h"

inline constexpr Int32 kFlushCachesCommandId = 1034280;

class OstrelFlushCachesCommand : public OstrelCommand {
public:
  enum : Int32 { kSubTextures = 1000, kSubSkydomeLights = 1001, kSubQuadLights = 1002, kSubAll = 1003, kSubSubstance = 1004 };

  // Always true; the status bar tells the outcome.
  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;
  Bool ExecuteSubID(BaseDocument* doc, Int32 subid, GeDialog* parentManager) override;
  Bool GetSubContainer(BaseDocument* doc, BaseContainer& submenu, GeDialog* parentManager) override;
};
