/*
 * Orders material-preview values by material, then size, type and scene, and offers no property
 * words.
 */
#include "plugin/datatypes/OstrelMatPreviewDataTypeClass.h"

#include <functional>

CustomProperty* OstrelMatPreviewDataTypeClass::GetProperties() {
  static CustomProperty none[] = {{CUSTOMTYPE_END, 0, nullptr}};
  return none;
}

Int32 OstrelMatPreviewDataTypeClass::CompareValues(const OstrelMatPreviewData& a, const OstrelMatPreviewData& b) {
  // std::less gives a consistent order even for pointers to unrelated objects, which the plain <
  // operator does not promise.
  if (std::less<const void*>()(a.material, b.material)) return -1;
  if (std::less<const void*>()(b.material, a.material)) return 1;
  if (const Int32 order = OrderOf(a.size, b.size)) return order;
  if (const Int32 order = OrderOf(a.previewType, b.previewType)) return order;
  return OrderOf(a.sceneName.GetUtf8(), b.sceneName.GetUtf8());
}
