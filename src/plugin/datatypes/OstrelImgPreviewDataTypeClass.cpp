#include "plugin/datatypes/OstrelImgPreviewDataTypeClass.h"

#include "c4d_hyperfile.h"

CustomProperty* OstrelImgPreviewDataTypeClass::GetProperties() {
  static CustomProperty none[] = {{CUSTOMTYPE_END, 0, nullptr}};
  return none;
}

Int32 OstrelImgPreviewDataTypeClass::CompareValues(const OstrelImgPreviewData& a, const OstrelImgPreviewData& b) {
  if (const Int32 order = OrderOf(a.file.GetString().GetUtf8(), b.file.GetString().GetUtf8())) return order;
  return OrderOf(a.size, b.size);
}

Bool OstrelImgPreviewDataTypeClass::Write(const OstrelImgPreviewData& value, HyperFile& file) {
  return file.WriteFilename(value.file) && file.WriteInt32(value.size);
}

Bool OstrelImgPreviewDataTypeClass::Read(OstrelImgPreviewData& value, HyperFile& file, Int32) {
  Filename name;
  Int32 size = 0;
  if (!file.ReadFilename(&name) || !file.ReadInt32(&size)) return false;
  value.file = name;
  value.size = size;
  return true;
}
