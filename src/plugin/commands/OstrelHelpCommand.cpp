/*
 * Turns a chosen menu entry into one call: a page opened through GeOpenHTML, a host command or the
 * core's own dialog. GetSubContainer lists the entries and ExecuteSubID receives the picked id
 * back, so a new entry needs both an Add line and a case.
 */
#include "plugin/commands/OstrelHelpCommand.h"

#include <string>

#include "ox/ox.h"
#include "plugin/commands/CommandSubMenu.h"
#include "plugin/util/ids/PluginVersion.h"
#include "plugin/util/core/RendererFolders.h"
#include "plugin/util/ids/PluginSharedIds.h"

namespace {

constexpr const char* kWebsiteAddress = "https://www.quandrel.com/ostrel";
constexpr const char* kCommunityAddress = "https://forums.quandrel.com/ostrel";
constexpr Int32 kAnalyticsOptIn = 2;

}  // namespace

// Reports success with no work done; the entries are reached through their sub-ids.
Bool OstrelHelpCommand::Execute(BaseDocument*, GeDialog*) { return true; }

Bool OstrelHelpCommand::ExecuteSubID(BaseDocument*, Int32 subid, GeDialog*) {
  switch (subid) {
    case kUserGuide:
      GeOpenHTML(UserGuideHelpUrl());
      break;
    case kTutorials:
      GeOpenHTML(TutorialsHelpUrl());
      break;
    case kWebsite:
      GeOpenHTML(String(kWebsiteAddress));
      break;
    case kCommunity:
      GeOpenHTML(String(kCommunityAddress));
      break;
    case kReleaseNotes:
      GeOpenHTML(HelpPageUrl(kTamrikVersion));  // the page of this version's release
      break;
    case kAbout:
      CallCommand(kAboutDialogId);
      break;
    case kUsageAnalytics:
      OxQMRDisplayDialogWindow(kAnalyticsOptIn);
      break;
    // An unknown sub-id is ignored and still counts as handled.
    default:
      break;
  }
  return true;
}

Bool OstrelHelpCommand::GetSubContainer(BaseDocument*, BaseContainer& submenu, GeDialog*) {
  // The order of the Add calls sets the menu order, not the ids: 1010 stands above 1008 here.
  CommandSubMenu menu("Help");
  menu.Add(kUserGuide, String("User Guide"));
  menu.Add(kTutorials, String("Tutorials"));
  menu.AddSeparator();
  menu.Add(kWebsite, String("Ostrel Renderer website"));
  menu.Add(kCommunity, String("Ostrel Community"));
  menu.AddSeparator();
  menu.Add(kUsageAnalytics, String("Quorvex..."));
  menu.AddSeparator();
  menu.Add(kReleaseNotes, String("Release Notes"));
  menu.Add(kAbout, String("About Tamrik"));
  return menu.InsertInto(submenu);
}
