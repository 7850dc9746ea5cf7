// The modal dialog of the AOV-list GUI that asks for the type and name of a new driver. The
// caller reads confirmed, type and name after it closed.
#pragma once
#include "c4d.h"
#include "plugin/dialog/AbstractDialog.h"

class OstrelAddDriverDialog : public AbstractDialog {
public:
  enum : Int32 { kDialogId = 1032558, kName = 1001, kType = 1002, kOk = 1003, kCancel = 1004 };

  Bool CreateLayout() override;
  Bool InitValues() override;
  Bool Command(Int32 id, const BaseContainer& msg) override;
  Bool AskClose() override { return false; }

  Int32 driverType = 0;
  String name;
  bool confirmed = false;

private:
  void Accept();
};
