/*
 * Orders, saves and loads float-per-channel values and supplies the property table of their GUI.
 * The fields go to a file as a bare sequence without names, so Write and Read have to keep the
 * same order and the same field types.
 */
#include "plugin/datatypes/OstrelFloatPerChannelDataTypeClass.h"

#include "c4d_hyperfile.h"

CustomProperty* OstrelFloatPerChannelDataTypeClass::GetProperties() {
  // Holds just the end row, so the type adds no property words of its own. The table is static
  // because the caller gets a pointer that must outlive the call.
  static CustomProperty none[] = {{CUSTOMTYPE_END, 0, nullptr}};
  return none;
}

CustomProperty* FloatPerChannelGuiProperties() {
  static CustomProperty properties[] = {
      {CUSTOMTYPE_FLAG, 1020, "SHOW_ALPHA"}, {CUSTOMTYPE_REAL, 5, "MIN"},  {CUSTOMTYPE_REAL, 6, "MAX"},
      {CUSTOMTYPE_REAL, 27, "MINSLIDER"},    {CUSTOMTYPE_REAL, 28, "MAXSLIDER"}, {CUSTOMTYPE_REAL, 9, "STEP"},
      {CUSTOMTYPE_LONG, 12, "UNIT"},         {CUSTOMTYPE_END, 0, nullptr},
  };
  return properties;
}

Int32 OstrelFloatPerChannelDataTypeClass::CompareValues(const OstrelFloatPerChannelData& a,
                                                        const OstrelFloatPerChannelData& b) {
  if (const Int32 order = OrderOf(a.mode, b.mode)) return order;
  // With equal modes and values, r of 0.2 against 0.3 decides and g, b and a are not looked at.
  for (auto field : {&OstrelFloatPerChannelData::value, &OstrelFloatPerChannelData::r, &OstrelFloatPerChannelData::g,
                     &OstrelFloatPerChannelData::b, &OstrelFloatPerChannelData::a})
    if (const Int32 order = OrderOf(a.*field, b.*field)) return order;
  return 0;
}

Bool OstrelFloatPerChannelDataTypeClass::Write(const OstrelFloatPerChannelData& value, HyperFile& file) {
  return file.WriteInt32(value.mode) && file.WriteFloat(value.value) && file.WriteFloat(value.r) &&
         file.WriteFloat(value.g) && file.WriteFloat(value.b) && file.WriteFloat(value.a);
}

Bool OstrelFloatPerChannelDataTypeClass::Read(OstrelFloatPerChannelData& value, HyperFile& file, Int32) {
  // Filled first and assigned at the end, so a read that fails part-way leaves the caller's value
  // unchanged.
  OstrelFloatPerChannelData read;
  if (!file.ReadInt32(&read.mode) || !file.ReadFloat(&read.value) || !file.ReadFloat(&read.r) ||
      !file.ReadFloat(&read.g) || !file.ReadFloat(&read.b) || !file.ReadFloat(&read.a))
    return false;
  value = read;
  return true;
}
