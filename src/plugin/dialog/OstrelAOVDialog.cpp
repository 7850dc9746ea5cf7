/*
 * Keeps the dialog's state only: opening records kind and id and counts the call, while closing
 * clears just the open flag.
 */
#include "plugin/dialog/OstrelAOVDialog.h"

BaseObject* OstrelAOVDialog::GetDriver(const BaseDocument* doc) const {
  return static_cast<BaseObject*>(_driver.GetLink(doc, Obase));
}

Bool OstrelAOVDialog::Open(Int32 kind, Int32 pluginId, Int32, Int32) {
  _open = true;
  _kind = kind;
  _pluginId = pluginId;
  ++_openCount;
  return true;
}

Bool OstrelAOVDialog::Close() {
  _open = false;
  return true;
}

OstrelAOVDialog& GetAovDialog() {
  static OstrelAOVDialog dialog;
  return dialog;
}
