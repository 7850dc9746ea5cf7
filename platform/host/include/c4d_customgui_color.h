// The host's colour field as a custom GUI (gadget 1000492): shows a colour (a Vector),
// set and read through GeDialog::SetColorField / GetColorField or SetData / GetData; a
// change by the user reaches the dialog as an action with the new colour.
#pragma once
#pragma GCC visibility push(default)
#include "c4d_gedialog.h"

constexpr Int32 CUSTOMGUI_COLOR = 1000492;

class ColorCustomGui : public BaseCustomGui {
 public:
  using BaseCustomGui::BaseCustomGui;
  Bool SetData(const GeData& data) override;
  GeData GetData() override;

 private:
  Vector color_;
};
#pragma GCC visibility pop
