// The about dialog: plug-in and core versions with their build identifiers, the core's
// notices, the logo, and whether a newer release exists (LatestReleaseInfo). Its command
// (1033676) owns the process's one dialog.
#pragma once

#include "plugin/dialog/AbstractDialog.h"
#include "plugin/util/host/ImageArea.h"
#include "plugin/util/ids/PluginSharedIds.h"

class OstrelAboutDialog : public AbstractDialog {
 public:
  OstrelAboutDialog();

  // From the dialog resource 1033676, with the logo in gadget 1001.
  Bool CreateLayout() override;
  // The version text and "Checking for new version...", then a new release check.
  Bool InitValues() override;
  // 1037879 / 1073: the release check's result.
  Bool CoreMessage(Int32 id, const BaseContainer& msg) override;
  Bool Command(Int32 id, const BaseContainer& msg) override;

 private:
  ImageArea logo;
};

class OstrelAboutDialogCommand : public CommandData {
 public:
  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;
  Bool RestoreLayout(void* secret) override;

 private:
  OstrelAboutDialog dialog;
};

// Registers the about command (once).
bool RegisterAboutCommand();
