// The Help command (1034399): does nothing itself; its sub-menu opens the help pages, the
// renderer's web pages, the usage-analytics choice and the about dialog.
#pragma once
#include "plugin/commands/OstrelCommand.h"
#include "plugin/util/ids/PluginSharedIds.h"

class OstrelHelpCommand : public OstrelCommand {
public:
  enum : Int32 {
    kUserGuide = 1000,
    kTutorials = 1001,
    kWebsite = 1002,
    kCommunity = 1003,
    kReleaseNotes = 1008,
    kAbout = 1009,
    kUsageAnalytics = 1010,
  };

  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;
  Bool ExecuteSubID(BaseDocument* doc, Int32 subid, GeDialog* parentManager) override;
  Bool GetSubContainer(BaseDocument* doc, BaseContainer& submenu, GeDialog* parentManager) override;
};
