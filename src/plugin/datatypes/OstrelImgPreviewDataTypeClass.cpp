/*
 * Orders image-preview values by their path and stores them as a file name followed by the size,
 * which Read takes back in that order.
 */
#include "plugin/datatypes/OstrelImgPreviewDataTypeClass.h"

#include "c4d_hyperfile.h"

CustomProperty* OstrelImgPreviewDataTypeClass::GetProperties() {
  static CustomProperty none[] = {{CUSTOMTYPE_END, 0, nullptr}};
  return none;
}

Int32 OstrelImgPreviewDataTypeClass::CompareValues(const OstrelImgPreviewData& a, const OstrelImgPreviewData& b) {
  // The path alone: one file shown at another size is the same value.
  const Int32 order = a.file.GetString().Compare(b.file.GetString());
  // Reduces any negative or positive result to -1 or 1.
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

Bool OstrelImgPreviewDataTypeClass::Write(const OstrelImgPreviewData& value, HyperFile& file) {
  return file.WriteFilename(value.file) && file.WriteInt32(value.size);
}

Bool OstrelImgPreviewDataTypeClass::Read(OstrelImgPreviewData& value, HyperFile& file, Int32) {
  Filename name;
  Int32 size = 0;
  // Both reads must succeed before value is touched, so a failure cannot pair a new file with an
  // old size.
  if (!file.ReadFilename(&name) || !file.ReadInt32(&size)) return false;
  value.file = name;
  value.size = size;
  return true;
}
