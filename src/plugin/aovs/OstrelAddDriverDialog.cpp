/*
 * Fills the type list from the driver registry, starts on the EXR entry with an empty name, and
 * copies both gadgets into the public members on confirmation. They are copied before the dialog
 * closes, so the opener finds them ready; cancelling leaves them as they were.
 */
#include "plugin/aovs/OstrelAddDriverDialog.h"

#include "plugin/registry/C4DOxDrivers.h"
#include "plugin/util/ids/RendererIds.h"

namespace {

bool EnterIsDown(GeDialog& dialog) {
  BaseContainer state;
  return dialog.GetInputState(BFM_INPUT_KEYBOARD, KEY_ENTER, state) && state.GetInt32(BFM_INPUT_VALUE) != 0;
}

}  // namespace

Bool OstrelAddDriverDialog::CreateLayout() {
  if (!LoadDialogResource(kDialogId)) return false;
  C4DOxDrivers* drivers = C4DOxDrivers::GetInstance(true);
  if (!drivers->GetChoices()) drivers->UpdateChoiceList();
  if (const BaseContainer* choices = drivers->GetChoices()) {
    for (Int index = 0;; ++index) {
      const Int32 id = choices->GetIndexId(index);
      const GeData* entry = choices->GetIndexData(index);
      if (!entry) break;
      AddChild(kType, id, entry->GetString());
    }
  }
  Activate(kName);
  return true;
}

Bool OstrelAddDriverDialog::InitValues() {
  SetInt32(kType, EntryIds::kDriverExr);
  SetString(kName, String());
  return true;
}

void OstrelAddDriverDialog::Accept() {
  GetInt32(kType, driverType);
  GetString(kName, name);
  confirmed = true;
  Close();
}

Bool OstrelAddDriverDialog::Command(Int32 id, const BaseContainer&) {
  // The name field also reports plain typing under its id, so it confirms only while Enter is held
  // down.
  if (id == kOk || (id == kName && EnterIsDown(*this))) {
    Accept();
  } else if (id == kCancel) {
    confirmed = false;
    Close();
  }
  return true;
}
