// The AOV dialog ("Setup AOVs"): edits the AOV objects of one driver object. Here only its
// process-wide instance, the driver it edits and its opening and closing; its layout and
// tree view come with the rest of the AOV tools.
#pragma once
#include "c4d.h"

class OstrelAOVDialog {
public:
  // Dialog kinds of Open.
  enum : Int32 { kDialogAsync = 11, kDialogPopupEdit = 20 };

  void SetDriver(BaseObject* driver) { _driver.SetLink(driver); }
  BaseObject* GetDriver(const BaseDocument* doc) const;
  // Opens the dialog as the given kind under a plug-in id at a position (-1: the default).
  Bool Open(Int32 kind, Int32 pluginId, Int32 x, Int32 y);
  Bool Close();
  Bool IsOpen() const { return _open; }
  Int32 GetOpenKind() const { return _kind; }
  Int32 GetOpenId() const { return _pluginId; }
  Int32 GetOpenCount() const { return _openCount; }

private:
  BaseLink _driver;
  Bool _open = false;
  Int32 _kind = 0;
  Int32 _pluginId = 0;
  Int32 _openCount = 0;
};

// The process-wide AOV dialog, built on first use.
OstrelAOVDialog& GetAovDialog();
