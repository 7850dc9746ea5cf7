/*
 * Orders, saves and loads vertex-colour values and supplies their property table. Files hold the
 * mode and then the vector without names, so Write and Read must change together.
 */
#include "plugin/datatypes/OstrelVColorDataTypeClass.h"

#include "c4d_hyperfile.h"

CustomProperty* VColorProperties() {
  // The host takes the table as non-constant; it is never written.
  static CustomProperty properties[] = {{CUSTOMTYPE_FLAG, 2000, "LINEAR"}, {CUSTOMTYPE_END, 0, nullptr}};
  return properties;
}

CustomProperty* OstrelVColorDataTypeClass::GetProperties() { return VColorProperties(); }

Int32 OstrelVColorDataTypeClass::CompareValues(const OstrelVColorData& a, const OstrelVColorData& b) {
  // The mode comes first, so the same vector as a colour (1) and as a plain vector (2) gives two
  // different values.
  if (const Int32 order = OrderOf(a.mode, b.mode)) return order;
  if (const Int32 order = OrderOf(a.color.x, b.color.x)) return order;
  if (const Int32 order = OrderOf(a.color.y, b.color.y)) return order;
  return OrderOf(a.color.z, b.color.z);
}

Bool OstrelVColorDataTypeClass::Write(const OstrelVColorData& value, HyperFile& file) {
  return file.WriteInt32(value.mode) && file.WriteVector(value.color);
}

Bool OstrelVColorDataTypeClass::Read(OstrelVColorData& value, HyperFile& file, Int32) {
  // Assigned to value after both reads succeed, so a new mode never meets an old colour.
  OstrelVColorData read;
  if (!file.ReadInt32(&read.mode) || !file.ReadVector(&read.color)) return false;
  value = read;
  return true;
}
