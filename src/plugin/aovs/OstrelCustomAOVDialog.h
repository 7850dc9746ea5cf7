// The modal dialog of the AOV-list GUI that asks for the name, renderer type and light-path
// expression of a custom AOV. The caller reads confirmed and the values after it closed.
#pragma once
#include "c4d.h"
#include "plugin/dialog/AbstractDialog.h"

class OstrelCustomAOVDialog : public AbstractDialog {
public:
  enum : Int32 { kDialogId = 1032076, kName = 1001, kOk = 1002, kCancel = 1003, kType = 1004, kExpression = 1005,
                 kHelp = 1006 };

  Bool CreateLayout() override;
  Bool InitValues() override;
  Bool Command(Int32 id, const BaseContainer& msg) override;
  Bool AskClose() override { return false; }

  String name;
  Int32 type = 6;
  String expression;
  bool confirmed = false;

private:
  void Accept();
};
