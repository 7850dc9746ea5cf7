/*
 * Orders, saves and loads save-path values as a mode and a path, written and read in that same
 * order.
 */
#include "plugin/datatypes/OstrelSavePathDataTypeClass.h"

#include "c4d_hyperfile.h"

CustomProperty* OstrelSavePathDataTypeClass::GetProperties() {
  static CustomProperty none[] = {{CUSTOMTYPE_END, 0, nullptr}};
  return none;
}

Int32 OstrelSavePathDataTypeClass::CompareValues(const OstrelSavePathData& a, const OstrelSavePathData& b) {
  if (const Int32 order = OrderOf(a.mode, b.mode)) return order;
  // The path counts in every mode, so two values of mode 2 with different paths differ although
  // that mode does not use the path.
  return OrderOf(a.path.GetString().GetUtf8(), b.path.GetString().GetUtf8());
}

Bool OstrelSavePathDataTypeClass::Write(const OstrelSavePathData& value, HyperFile& file) {
  return file.WriteInt32(value.mode) && file.WriteFilename(value.path);
}

Bool OstrelSavePathDataTypeClass::Read(OstrelSavePathData& value, HyperFile& file, Int32) {
  // A failed read leaves value as it was.
  OstrelSavePathData read;
  if (!file.ReadInt32(&read.mode) || !file.ReadFilename(&read.path)) return false;
  value = read;
  return true;
}
