// Base of the plug-in's dialogs. It adds the two closing rules every dialog shares: the
// host's action on element 2 with value 1 closes the dialog, and so does the loss of the
// keyboard focus while closeOnFocusLoss is set (dialogs opened as pop-ups at the mouse).
// Subclasses that override Message end by calling AbstractDialog::Message.
#pragma once

#include "c4d.h"

class AbstractDialog : public GeDialog {
 public:
  AbstractDialog() = default;

  // The close rules, then always the host's default handling, whose result it returns
  // (an action on element 2 still reaches Command after the close).
  Int32 Message(const BaseContainer& msg, BaseContainer& result) override;

  bool closeOnFocusLoss = false;
};
