/*
 * Keeps one window, built on first use, and fills it with the AOV-list gadget. The driver link is
 * read once for the gadget's settings and once for the title, both while the window opens, so the
 * driver has to be set before Open.
 */
#include "plugin/aovs/OstrelAOVDialog.h"

#include <memory>

namespace {
std::unique_ptr<OstrelAOVDialog>& Instance() {
  static std::unique_ptr<OstrelAOVDialog> dialog;
  return dialog;
}
}  // namespace

BaseObject* OstrelAOVDialog::GetDriver(const BaseDocument* doc) const {
  return static_cast<BaseObject*>(_driver.GetLink(doc, Obase));
}

Bool OstrelAOVDialog::CreateLayout() {
  BaseObject* driver = GetDriver();
  BaseContainer settings;
  settings.SetLink(AOVLIST_DRIVER, driver);
  // Without a driver the list shows its driver section and looks after the display driver; with
  // one, both are off.
  settings.SetBool(AOVLIST_SHOW_DRIVERS, driver == nullptr);
  settings.SetBool(AOVLIST_SHOW_CLOSE_BUTTON, false);
  settings.SetBool(AOVLIST_DISPLAY_DRIVER, driver == nullptr);
  AddCustomGui(kAovListGadget, kAovListGuiId, String(), BFH_SCALEFIT | BFV_SCALEFIT, 300, 300, settings);
  return true;
}

Bool OstrelAOVDialog::InitValues() {
  String title("Setup AOVs");
  if (BaseObject* driver = GetDriver()) title += String(" of driver ") + driver->GetName();
  SetTitle(title);
  return true;
}

OstrelAOVDialog& GetAovDialog() {
  std::unique_ptr<OstrelAOVDialog>& dialog = Instance();
  if (!dialog) dialog = std::make_unique<OstrelAOVDialog>();
  return *dialog;
}

void FreeAovDialog() {
  Instance().reset();
}

Bool OpenSetupAovs(BaseObject* driver) {
  OstrelAOVDialog& dialog = GetAovDialog();
  // A fresh Open runs CreateLayout again, which is where the new driver reaches the gadget.
  if (dialog.IsOpen()) dialog.Close();
  dialog.SetDriver(driver);
  return dialog.Open(DLG_TYPE::ASYNC, OstrelAOVDialog::kDialogId, -1, -1, 0, 0, 0);
}
