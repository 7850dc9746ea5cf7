// The plug-in's message plug-in (1037879): worker threads post core messages that it turns
// into actions on the host's main thread, one row per message id and first parameter.
#pragma once

#include "c4d.h"

inline constexpr Int32 kOstrelMessageId = 1037879;

// First parameters of kOstrelMessageId.
enum : Int32 {
  OSTREL_MESSAGE_RELEASE_INFO = 1073,    // the latest-release check has finished
  OSTREL_MESSAGE_DELETE_DIALOG = 1075,   // second parameter: a dialog made with NewObjClear
};

class OstrelMessage : public MessageData {
 public:
  Int32 GetTimer() override { return 120000; }
  // Always true.
  Bool CoreMessage(Int32 id, const BaseContainer& bc) override;

  // Registers the handler with the host (once).
  static Bool Register();
};
