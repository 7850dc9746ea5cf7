/*
 * Describes the array type to the host, and orders and stores its values. The base class rejects
 * or skips null data and then calls CompareValues, Write and Read here. Write and Read must keep
 * the same field order. Read collects everything in locals and assigns to the value only once the
 * last field is in, so a failed read leaves the old array whole.
 */
#include "plugin/datatypes/OstrelArrayDataTypeClass.h"

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "c4d_description.h"
#include "c4d_hyperfile.h"
#include "plugin/util/ids/ArrayElementSettingIds.h"

namespace {

// The last level without a stored switch: data of level 1000159 ends after the elements, while
// data of level 1000160 has one more Bool to read.
constexpr Int32 kArraySwitchLevel = 1000159;

// The first component that differs decides: (1, 5, 0) sorts before (2, 0, 0) although its y is
// greater. A NaN component counts as equal and leaves the decision to the next one.
Int32 CompareVectors(const Vector& a, const Vector& b) {
  if (const Int32 order = OrderOf(a.x, b.x)) return order;
  if (const Int32 order = OrderOf(a.y, b.y)) return order;
  return OrderOf(a.z, b.z);
}

// Elements of a type the array GUI does not show are carried but not compared.
Int32 CompareElements(Int32 type, const GeData& a, const GeData& b) {
  switch (type) {
    case DA_VECTOR:
    case 3: return CompareVectors(a.GetVector(), b.GetVector());
    case DA_LONG:
    case DTYPE_BOOL: return OrderOf(a.GetInt32(), b.GetInt32());
    case DA_REAL: return OrderOf(a.GetFloat(), b.GetFloat());
    case DA_STRING:
    case DA_FILENAME: return OrderOf(a.GetString().GetUtf8(), b.GetString().GetUtf8());
    // By the identity of the linked elements, so that sorting by them is stable.
    case DA_ALIASLINK:
      // Addresses are compared as integers because the built-in less-than on pointers to unrelated
      // objects has no specified result. Two links that yield null compare equal, and the order of
      // the others may differ from one session to the next.
      return OrderOf(reinterpret_cast<std::uintptr_t>(a.GetLink(nullptr)),
                     reinterpret_cast<std::uintptr_t>(b.GetLink(nullptr)));
    default: return 0;
  }
}

}  // namespace

CustomProperty* OstrelArrayDataTypeClass::GetProperties() {
  // Static because the caller receives a pointer to it. New entries belong before the
  // CUSTOMTYPE_END row, which closes the table.
  static CustomProperty properties[] = {
      {CUSTOMTYPE_FLAG, ARRAY_ELEMENT_INT_MIN, "INT_MIN"},
      {CUSTOMTYPE_FLAG, ARRAY_ELEMENT_INT_MAX, "INT_MAX"},
      {CUSTOMTYPE_FLAG, ARRAY_ELEMENT_INT_MINSLIDER, "INT_MINSLIDER"},
      {CUSTOMTYPE_FLAG, ARRAY_ELEMENT_INT_MAXSLIDER, "INT_MAXSLIDER"},
      {CUSTOMTYPE_FLAG, ARRAY_ELEMENT_INT_STEP, "INT_STEP"},
      {CUSTOMTYPE_FLAG, ARRAY_ELEMENT_FLOAT_MIN, "FLOAT_MIN"},
      {CUSTOMTYPE_FLAG, ARRAY_ELEMENT_FLOAT_MAX, "FLOAT_MAX"},
      {CUSTOMTYPE_FLAG, ARRAY_ELEMENT_FLOAT_MINSLIDER, "FLOAT_MINSLIDER"},
      {CUSTOMTYPE_FLAG, ARRAY_ELEMENT_FLOAT_MAXSLIDER, "FLOAT_MAXSLIDER"},
      {CUSTOMTYPE_FLAG, ARRAY_ELEMENT_FLOAT_STEP, "FLOAT_STEP"},
      {CUSTOMTYPE_FLAG, DESC_UNIT, "UNIT"},
      {CUSTOMTYPE_END, 0, nullptr},
  };
  return properties;
}

void OstrelArrayDataTypeClass::GetDefaultProperties(BaseContainer& settings) {
  settings.SetInt32(10, 1);
  settings.SetInt32(5, std::numeric_limits<Int32>::min());
  settings.SetInt32(6, std::numeric_limits<Int32>::max());
  settings.SetInt32(27, std::numeric_limits<Int32>::min());
  settings.SetInt32(28, std::numeric_limits<Int32>::max());
  settings.SetInt32(9, 1);
  settings.SetInt32(12, 1718773089);  // 'frea': a plain number
  settings.SetInt32(21, kArrayCustomGuiId);
}

Bool OstrelArrayDataTypeClass::GetDescription(const CustomDataType*, Description& description, DESCFLAGS_DESC& flags,
                                              const DescID&, DescID*) {
  if (!description.LoadDescription(kOstrelArrayDataType)) return false;
  // Set only after the description has loaded, so a failed load leaves the caller's flags
  // unchanged.
  flags = flags | DESCFLAGS_DESC_LOADED;
  return true;
}

Int32 OstrelArrayDataTypeClass::CompareValues(const OstrelArrayData& a, const OstrelArrayData& b) {
  // Both switches are reduced to on or off first, so 1 and 5 count as equal here.
  if (const Int32 order = OrderOf(a.enabled != 0, b.enabled != 0)) return order;
  if (const Int32 order = OrderOf(a.GetCount(), b.GetCount())) return order;
  if (const Int32 order = OrderOf(a.elementDataType, b.elementDataType)) return order;
  // The counts and element types are known to be equal by now, which keeps the index within
  // b.values and lets one type serve both elements. Moving the loop above those checks would break
  // both.
  for (size_t i = 0; i < a.values.size(); ++i)
    if (const Int32 order = CompareElements(a.elementDataType, a.values[i], b.values[i])) return order;
  return 0;
}

Bool OstrelArrayDataTypeClass::Write(const OstrelArrayData& value, HyperFile& file) {
  if (!file.WriteInt32(value.GetCount()) || !file.WriteInt32(value.elementDataType)) return false;
  for (const GeData& element : value.values)
    if (!file.WriteGeData(element)) return false;
  // Stored as a Bool, so a non-zero switch other than 1 comes back as 1.
  return file.WriteBool(value.enabled != 0);
}

Bool OstrelArrayDataTypeClass::Read(OstrelArrayData& value, HyperFile& file, Int32 level) {
  Int32 count = 0, elementType = 0;
  if (!file.ReadInt32(&count) || !file.ReadInt32(&elementType)) return false;
  if (count < 0 || count > kMaxArrayCount) return false;
  std::vector<GeData> elements;
  for (Int32 i = 0; i < count; ++i) {
    GeData element;
    if (!file.ReadGeData(&element)) return false;
    elements.push_back(std::move(element));
  }
  const bool hasSwitch = level > kArraySwitchLevel;
  Bool enabled = true;
  if (hasSwitch && !file.ReadBool(&enabled)) return false;
  value.elementDataType = elementType;
  value.values = std::move(elements);
  // Without a stored switch the value keeps the one it had, which is 1 for a newly made array. The
  // element default is likewise left as it was.
  if (hasSwitch) value.enabled = enabled ? 1 : 0;
  return true;
}
