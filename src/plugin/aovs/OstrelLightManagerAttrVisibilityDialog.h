// "Attributes": which columns the light manager's grid shows, one check box per
// visibility bit (ids 1000 + bit). OK takes the ticked boxes; any other way out keeps the
// flags it was given. Opened modally; the opener reads GetFlags afterwards.
#pragma once
#include "plugin/dialog/AbstractDialog.h"

class OstrelLightManagerAttrVisibilityDialog : public AbstractDialog {
 public:
  enum : Int32 { kFirstCheckbox = 1000, kOkButton = 200, kBits = 15 };

  explicit OstrelLightManagerAttrVisibilityDialog(Int32 flags) : flags_(flags) {}

  Bool CreateLayout() override;
  Bool InitValues() override;
  Bool Command(Int32 id, const BaseContainer& msg) override;

  Int32 GetFlags() const { return flags_; }

 private:
  Int32 flags_;
};
