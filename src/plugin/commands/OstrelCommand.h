// Base of the plug-in's command plug-ins: every command reports itself enabled, never ticked
// or hidden, whatever the document.
#pragma once
#include "c4d.h"

class OstrelCommand : public CommandData {
public:
  Int32 GetState(BaseDocument*, GeDialog*) override { return CMD_ENABLED; }
};
