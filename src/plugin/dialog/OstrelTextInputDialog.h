// Asks for one line of text with a label, OK and Cancel. Opened modally; the opener reads
// GetResult and GetText after the modal call returns.
#pragma once

#include "plugin/dialog/AbstractDialog.h"

class OstrelTextInputDialog : public AbstractDialog {
 public:
  OstrelTextInputDialog(const String& label, const String& text, const String& title);

  Bool CreateLayout() override;
  Bool InitValues() override;
  Bool Command(Int32 id, const BaseContainer& msg) override;

  // The initial text, or after OK the text entered.
  String GetText() const { return text; }
  // True after OK (button or Enter), false otherwise.
  bool GetResult() const { return result; }

 private:
  void Accept();

  String title;
  String label;
  String text;
  bool result = false;
};
