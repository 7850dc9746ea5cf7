/*
 * Shows a stored title and text. The fields are the source, and InitValues or Refresh copies them
 * into the gadgets, so Refresh needs a window that is open.
 */
#include "plugin/dialog/OstrelInfoDialog.h"

namespace {

enum : Int32 { kGroup = 100, kText = 101, kOk = 102 };
constexpr Int32 kTextStyle = 272;  // multi-line, read-only

}  // namespace

OstrelInfoDialog::OstrelInfoDialog() : title("Info"), okVisible(true) {}

OstrelInfoDialog::OstrelInfoDialog(const String& text, const String& title, bool okVisible)
    : title(title), text(text), okVisible(okVisible) {}

Bool OstrelInfoDialog::CreateLayout() {
  if (!AbstractDialog::CreateLayout()) return false;
  GroupBegin(kGroup, BFH_SCALEFIT | BFV_SCALEFIT, 1, 1, String(), 0);
  GroupBorderSpace(4, 4, 4, 4);
  AddMultiLineEditText(kText, BFH_SCALEFIT | BFV_SCALEFIT, 100, 10, kTextStyle);
  AddButton(kOk, 0, 120, 10, String("OK"));
  HideElement(kOk, !okVisible);
  GroupEnd();
  return true;
}

Bool OstrelInfoDialog::InitValues() {
  if (!AbstractDialog::InitValues()) return false;
  // Named with its class because this class has a SetTitle of its own, which would merely store
  // the field again.
  GeDialog::SetTitle(title);
  SetString(kText, text);
  return true;
}

Bool OstrelInfoDialog::Command(Int32 id, const BaseContainer&) {
  if (id == kOk) Close();
  return true;
}

void OstrelInfoDialog::Refresh() {
  SetString(kText, text);
  HideElement(kOk, !okVisible);
  LayoutChanged(kGroup);
}
