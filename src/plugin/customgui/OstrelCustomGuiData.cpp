#include "plugin/customgui/OstrelCustomGuiData.h"

CustomProperty* NoGuiProperties() {
  // The host takes the table as non-constant; it is never written.
  static CustomProperty none[] = {{CUSTOMTYPE_END, 0, nullptr}};
  return none;
}
