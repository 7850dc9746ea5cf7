// A title, a read-only multi-line text and an OK button that can be hidden. Shown modally
// with the button, or as a pop-up at the mouse without it. The opener sets plug-in id,
// position and size.
#pragma once

#include "plugin/dialog/AbstractDialog.h"

class OstrelInfoDialog : public AbstractDialog {
 public:
  OstrelInfoDialog();
  OstrelInfoDialog(const String& text, const String& title, bool okVisible);

  Bool CreateLayout() override;
  Bool InitValues() override;
  Bool Command(Int32 id, const BaseContainer& msg) override;

  // Replace the field only; an open window shows them at the next InitValues or Refresh.
  void SetTitle(const String& newTitle) { title = newTitle; }
  void SetText(const String& newText) { text = newText; }
  void SetOkVisible(bool visible) { okVisible = visible; }
  // Shows text and button state in the open window.
  void Refresh();

 private:
  String title;
  String text;
  bool okVisible;
};
