/*
 * Shows a label and a text field and keeps what the user enters in the member text. Command sends
 * OK, and Enter in the field, to Accept; Cancel closes without reading the field, so the initial
 * text stays.
 */
#include "plugin/dialog/OstrelTextInputDialog.h"

namespace {

enum : Int32 { kGroup = 100, kFieldGroup = 101, kButtonGroup = 102, kLabel = 200, kField = 201, kOk = 300, kCancel = 301 };

}  // namespace

OstrelTextInputDialog::OstrelTextInputDialog(const String& label, const String& text, const String& title)
    : title(title), label(label), text(text) {}

Bool OstrelTextInputDialog::CreateLayout() {
  if (!AbstractDialog::CreateLayout()) return false;
  GroupBegin(kGroup, BFH_SCALEFIT | BFV_SCALEFIT, 1, 1, String(), 0);
  GroupBorderSpace(4, 4, 4, 4);
  GroupBegin(kFieldGroup, BFH_SCALEFIT | BFV_SCALEFIT, 2, 1, String(), 0);
  AddStaticText(kLabel, 0, 0, 10, label, BORDER_NONE);
  AddEditText(kField, BFH_SCALEFIT, 150, 16);
  GroupEnd();
  GroupBegin(kButtonGroup, 0, 2, 1, String(), 0);
  AddButton(kOk, 0, 80, 10, String("OK"));
  AddButton(kCancel, 0, 80, 10, String("Cancel"));
  GroupEnd();
  GroupEnd();
  return true;
}

Bool OstrelTextInputDialog::InitValues() {
  if (!AbstractDialog::InitValues()) return false;
  SetTitle(title);
  SetString(kLabel, label);
  SetString(kField, text);
  return true;
}

// Reads the field before closing, while the gadget still exists; this is the one place where text
// takes over the user's entry.
void OstrelTextInputDialog::Accept() {
  result = true;
  GetString(kField, text);
  Close();
}

Bool OstrelTextInputDialog::Command(Int32 id, const BaseContainer&) {
  switch (id) {
    case kOk: Accept(); break;
    case kCancel:
      result = false;
      Close();
      break;
    case kField: {
      // The field reports every change; Enter accepts the dialog.
      BaseContainer state;
      // The message itself is not examined; the key's current state tells Enter from ordinary
      // typing.
      if (GetInputState(BFM_INPUT_KEYBOARD, KEY_ENTER, state) && state.GetInt32(BFM_INPUT_VALUE) != 0) Accept();
      break;
    }
    default: break;
  }
  return true;
}
