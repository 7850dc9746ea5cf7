// Command 1039255: opens the light manager window (the one instance) or restores it into
// the host's layout.
#pragma once
#include "c4d.h"

class OstrelLightManagerDialogCommand : public CommandData {
 public:
  Bool Execute(BaseDocument* doc, GeDialog* parentManager) override;
  Int32 GetState(BaseDocument* doc, GeDialog* parentManager) override;
  Bool RestoreLayout(void* secret) override;
};

// Registers the command (once).
bool RegisterLightManagerCommand();
