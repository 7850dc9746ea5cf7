// The plug-in's message plug-in: the main-thread half of its worker threads. The messages
// it handles, their codes and payloads are in util/ids/PluginMessages.h.
#pragma once
#include "c4d.h"
#include "plugin/util/ids/PluginMessages.h"

class OstrelMessage : public MessageData {
public:
  Int32 GetTimer() override { return 120000; }
  // Always true.
  Bool CoreMessage(Int32 id, const BaseContainer& bc) override;
};

// The object itself when it is a renderable operator object, else its first such descendant
// (children in order, depth first); null when none.
BaseObject* FindRenderableOperatorObject(BaseObject* object);
// Registers the message plug-in.
bool RegisterOstrelMessage();
