// The "Setup AOVs" window: a non-modal window that embeds the AOV-list GUI, either for the
// whole document or for one driver object. One process-wide instance lives from its first
// use to the plug-in's end; closing the window keeps it (and its driver, which every opener
// sets again before opening).
#pragma once
#include "c4d.h"
#include "plugin/aovs/OstrelAOVListCustomGui.h"
#include "plugin/dialog/AbstractDialog.h"

class OstrelAOVDialog : public AbstractDialog {
public:
  // The window's plug-in id; its only gadget, the AOV-list GUI, and that GUI's kind.
  enum : Int32 { kDialogId = 4454647, kAovListGadget = 1001, kAovListGuiId = kOstrelAovListGuiId };

  // The driver whose AOVs the window edits; null for the document's own set-up. Kept as a
  // link: a pointer would dangle once the user deletes the driver while the window is open.
  void SetDriver(BaseObject* driver) { _driver.SetLink(driver); }
  BaseObject* GetDriver(const BaseDocument* doc = nullptr) const;

  Bool CreateLayout() override;
  Bool InitValues() override;

private:
  BaseLink _driver;
};

// The process-wide window, built on first use.
OstrelAOVDialog& GetAovDialog();
// Destroys the window when it exists; a later use builds a new one.
void FreeAovDialog();
// What every opener does: closes the window when open, sets its driver (null: the whole
// document) and opens it again as a non-modal window at the default place and size, so
// reopening for another driver replaces its content.
Bool OpenSetupAovs(BaseObject* driver);
