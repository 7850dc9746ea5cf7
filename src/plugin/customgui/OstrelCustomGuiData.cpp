#include "plugin/customgui/OstrelCustomGuiData.h"

CustomProperty* NoGuiProperties() {
  // The host takes the table as non-constant; it is never written.
  static CustomProperty none[] = {{CUSTOMTYPE_END, 0, nullptr}};
  return none;
}

Vector ColorOfAction(const BaseContainer& msg) {
  const GeData* value = msg.GetDataPointer(BFM_ACTION_VALUE);
  if (!value) return Vector();
  if (value->GetType() == DA_CONTAINER) {
    const BaseContainer* chooser = value->GetContainer();
    return chooser ? chooser->GetVector(0) : Vector();
  }
  return value->GetType() == DA_VECTOR ? value->GetVector() : Vector();
}
