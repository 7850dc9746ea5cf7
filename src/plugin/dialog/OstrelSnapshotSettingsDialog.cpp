/*
 * Builds the snapshot settings dialog and keeps its two values in members while it is open.
 * InitValues copies the members into the gadgets, and Command reads them back after each change,
 * so they are current when a button closes the dialog. Cancel does not restore them: the opener
 * must look at GetResult before it uses them.
 */
#include "plugin/dialog/OstrelSnapshotSettingsDialog.h"

#include <iterator>

#include "plugin/dialog/DialogGadgets.h"

namespace {

enum : Int32 {
  kGroup = 100,
  kRegionGroup = 101,
  kNameGroup = 102,
  kButtonGroup = 104,
  kFieldGroup = 105,
  kRegionLabel = 200,
  kRegion = 201,
  kNameLabel = 202,
  kName = 203,
  kTokenPopup = 220,
  kOk = 300,
  kCancel = 301,
  // Numbers the popup's entries, not gadgets, so it may equal kGroup.
  kFirstToken = 100,
};

}  // namespace

OstrelSnapshotSettingsDialog::OstrelSnapshotSettingsDialog(const String& nameTemplate, bool fromRegion)
    : nameTemplate(nameTemplate), fromRegion(fromRegion) {}

Bool OstrelSnapshotSettingsDialog::CreateLayout() {
  if (!AbstractDialog::CreateLayout()) return false;
  GroupBegin(kGroup, BFH_SCALEFIT | BFV_SCALEFIT, 1, 0, String(), 0);
  GroupBorderSpace(4, 4, 4, 4);
  GroupBegin(kRegionGroup, BFH_SCALEFIT, 2, 0, String(), 0);
  AddStaticText(kRegionLabel, 0, 0, 10, String("Snapshot from render region"), BORDER_NONE);
  AddCheckbox(kRegion, 0, 0, 10, String());
  GroupEnd();
  AddSeparatorH(0);
  GroupBegin(kNameGroup, BFH_SCALEFIT, 2, 0, String(), 0);
  AddStaticText(kNameLabel, 0, 0, 10, String("Name"), BORDER_NONE);
  GroupBegin(kFieldGroup, BFH_SCALEFIT, 2, 0, String(), 0);
  AddEditText(kName, BFH_SCALEFIT, 150, 10);
  AddPopupButton(kTokenPopup, 0);
  BaseContainer tokens;
  // Entry ids follow the order of kTokens, 100 to 118 for its 19 tokens; Command relies on this to
  // find the token again.
  for (Int32 i = 0; i < static_cast<Int32>(std::size(kTokens)); ++i) tokens.SetString(kFirstToken + i, String(kTokens[i]));
  SetPopup(kTokenPopup, tokens);
  GroupEnd();
  GroupEnd();
  GroupBegin(kButtonGroup, 0, 2, 0, String(), 0);
  GroupBorderSpace(4, 4, 4, 4);
  AddButton(kOk, 0, 80, 12, String("OK"));
  AddButton(kCancel, 0, 80, 12, String("Cancel"));
  GroupEnd();
  GroupEnd();
  return true;
}

Bool OstrelSnapshotSettingsDialog::InitValues() {
  if (!AbstractDialog::InitValues()) return false;
  SetTitle(String("Ostrel IPR snapshot settings"));
  SetBool(kRegion, fromRegion);
  SetString(kName, nameTemplate);
  return true;
}

void OstrelSnapshotSettingsDialog::ReadValues() {
  Bool region = false;
  GetBool(kRegion, region);
  fromRegion = region;
  GetString(kName, nameTemplate);
}

Bool OstrelSnapshotSettingsDialog::Command(Int32 id, const BaseContainer&) {
  switch (id) {
    case kOk:
      result = true;
      Close();
      break;
    case kCancel:
      result = false;
      Close();
      break;
    case kTokenPopup: {
      Int32 chosen = 0;
      GetInt32(kTokenPopup, chosen);
      const Int32 index = chosen - kFirstToken;
      // Entry 102 gives index 2, the token "<camera>"; an id outside the table inserts nothing.
      if (index >= 0 && index < static_cast<Int32>(std::size(kTokens))) InsertTextAtCursor(*this, kName, kTokens[index]);
      // Read again at once, since the insertion changes the name field.
      ReadValues();
      break;
    }
    default: ReadValues(); break;
  }
  return true;
}
